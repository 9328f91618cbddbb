#pragma once
// The rows of a design computed and handed on, each of the two on a thread of its own, while
// the caller's thread goes on reading the file. The three overlap, so that a long design takes
// about the time of its computation alone; memory stays bounded, as only a few batches of rows
// are in flight.

#include "antenna/batch_queue.h"
#include "antenna/cut_list.h"
#include "antenna/design_reader.h"

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kalm::antenna {

// An element read well from the design, waiting for the model.
struct ReadElement {
    long line = 0;
    ElementDesign element;
    bool handOn = false; // no problem before it: its row goes to onRow
};

class RowPipeline {
public:
    // `onRow` is called in file order, from a thread of the pipeline's own.
    RowPipeline(std::string_view fileName, const kalm::Parameters& model,
                const std::function<void(const CutListRow&)>& onRow);
    RowPipeline(const RowPipeline&) = delete;
    RowPipeline& operator=(const RowPipeline&) = delete;
    ~RowPipeline(); // a pipeline not finished is given up, and its threads joined

    void add(ReadElement&& element);

    // The problems the model has found so far, for the reader's count.
    std::size_t problemCount() const { return problemCount_.load(std::memory_order_relaxed); }

    // Waits for the last row to be handed on; the model's problems, in file order. An
    // exception thrown on either thread is thrown again here.
    std::vector<InputProblem> finish();

private:
    static constexpr std::size_t batchSize = 256;
    static constexpr std::size_t batchesInFlight = 4;

    void compute();
    void handOn();
    void giveUp();
    void joinThreads(); // after the input is closed or both queues abandoned, or it waits for ever

    std::string fileName_;
    const kalm::Parameters& model_;
    const std::function<void(const CutListRow&)>& onRow_;
    BatchQueue<ReadElement> read_{batchesInFlight};
    BatchQueue<CutListRow> computed_{batchesInFlight};
    std::vector<ReadElement> batch_;
    std::vector<InputProblem> problems_; // the computing thread's until it ends
    std::atomic<std::size_t> problemCount_{0};
    std::exception_ptr computeFailure_;
    std::exception_ptr handOnFailure_;
    bool refused_ = false; // the computing thread has given up: nothing more is read for it
    std::thread computing_;
    std::thread handingOn_;
};

} // namespace kalm::antenna
