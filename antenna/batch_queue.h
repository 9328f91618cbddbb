#pragma once
// Batches of items handed from one thread to the next in order. The queue holds a few batches
// at most, so that a fast producer waits for a slow consumer and memory stays bounded however
// long the stream is.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace kalm::antenna {

template <typename Item>
class BatchQueue {
public:
    explicit BatchQueue(std::size_t capacity) : capacity_(capacity) {}

    // Waits while the queue is full; false once the consumer has given up.
    bool push(std::vector<Item>&& batch) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return batches_.size() < capacity_ || abandoned_; });
        if (abandoned_) {
            return false;
        }
        batches_.push_back(std::move(batch));
        changed_.notify_all();
        return true;
    }

    // The producer's last word: no more batches come.
    void close() {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }

    // The consumer's last word: batches pushed from now on are refused.
    void abandon() {
        const std::lock_guard lock(mutex_);
        abandoned_ = true;
        batches_.clear();
        changed_.notify_all();
    }

    // The next batch; nothing once the queue is closed and empty, or abandoned.
    std::optional<std::vector<Item>> pop() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !batches_.empty() || closed_ || abandoned_; });
        if (batches_.empty() || abandoned_) {
            return std::nullopt;
        }
        std::vector<Item> batch = std::move(batches_.front());
        batches_.pop_front();
        changed_.notify_all();
        return batch;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<Item>> batches_;
    std::size_t capacity_;
    bool closed_ = false;
    bool abandoned_ = false;
};

} // namespace kalm::antenna
