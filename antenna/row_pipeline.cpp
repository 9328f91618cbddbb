/*
 * Elements pass through two bounded queues: add() gathers them into batches on the caller's
 * thread, compute() turns each batch into rows, and handOn() gives the rows to the callback one by
 * one. A thread that stops early abandons the queue it reads from, so that whoever feeds it is
 * refused. problems_ and the stored exceptions have no lock; finish() reads them after joining
 * both threads.
 */
#include "antenna/row_pipeline.h"

namespace kalm::antenna {

RowPipeline::RowPipeline(std::string_view fileName, const kalm::Parameters& model,
                         const std::function<void(const CutListRow&)>& onRow)
    : fileName_(fileName), model_(model), onRow_(onRow) {
    batch_.reserve(batchSize);
    // Started in the body, when every member the two threads use has been initialised.
    computing_ = std::thread([this] { compute(); });
    handingOn_ = std::thread([this] { handOn(); });
}

RowPipeline::~RowPipeline() {
    giveUp();
}

void RowPipeline::add(ReadElement&& element) {
    if (refused_) {
        return;
    }
    batch_.push_back(std::move(element));
    if (batch_.size() == batchSize) {
        // A refused push means compute() has stopped; later elements are dropped, and finish()
        // rethrows the cause.
        refused_ = !read_.push(std::move(batch_));
        batch_.clear();
        batch_.reserve(batchSize);
    }
}

std::vector<InputProblem> RowPipeline::finish() {
    if (!batch_.empty() && !refused_) {
        read_.push(std::move(batch_));
    }
    batch_.clear();
    // Closing ends compute()'s loop once the queue is drained, which closes computed_ and so ends
    // handOn(). 600 elements arrive as batches of 256, 256 and 88.
    read_.close();
    joinThreads();
    if (computeFailure_) {
        std::rethrow_exception(computeFailure_);
    }
    if (handOnFailure_) {
        std::rethrow_exception(handOnFailure_);
    }
    return std::move(problems_);
}

// A row after a problem is still computed, as its own problem is wanted, but not handed on:
// the cut list of a design with a problem is not written.
void RowPipeline::compute() {
    try {
        while (auto batch = read_.pop()) {
            std::vector<CutListRow> rows;
            rows.reserve(batch->size());
            for (const ReadElement& read : *batch) {
                auto row = computeRow(read.element, model_);
                if (!row) {
                    const kalm::Error& error = row.error();
                    problems_.push_back({fileName_, read.line, 0, errorText(error),
                                         error.status != kalm::Status::InvalidInput});
                    problemCount_.fetch_add(1, std::memory_order_relaxed);
                } else if (read.handOn && problems_.empty()) {
                    rows.push_back(*row);
                }
            }
            if (!rows.empty() && !computed_.push(std::move(rows))) {
                break; // the handing on has given up
            }
        }
    } catch (...) {
        computeFailure_ = std::current_exception();
    }
    read_.abandon();
    computed_.close();
}

void RowPipeline::handOn() {
    try {
        while (auto rows = computed_.pop()) {
            for (const CutListRow& row : *rows) {
                onRow_(row);
            }
        }
    } catch (...) {
        handOnFailure_ = std::current_exception();
    }
    computed_.abandon();
}

void RowPipeline::giveUp() {
    read_.abandon();
    computed_.abandon();
    joinThreads();
}

void RowPipeline::joinThreads() {
    // finish() may have joined them already, so the destructor's second pass must find nothing to
    // join.
    for (std::thread* thread : {&computing_, &handingOn_}) {
        if (thread->joinable()) {
            thread->join();
        }
    }
}

} // namespace kalm::antenna
