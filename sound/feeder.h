// The stream feeder: it keeps every stream's ring ahead of the mixer by decoding into it. With
// a thread of its own it wakes every few milliseconds (the SDL build); without one the owner
// calls FillAll before each block the mixer renders (the headless sink, on the main thread).
// No lock is held while a stream decodes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/sample_ring.h"

namespace qelta {

class StreamJob {
 public:
  explicit StreamJob(std::unique_ptr<SampleRing> ring) : ring_(std::move(ring)) {}
  virtual ~StreamJob() = default;
  // Decodes into the ring until it is full or the source ends (then marks the ring's end). Runs
  // on one thread at a time: the owner's before the job is added, the feeder's after.
  virtual void Fill() = 0;
  SampleRing& ring() { return *ring_; }
  // Set by the owner when it lets go of the job: Fill returns at its next piece.
  void Cancel() { cancelled_.store(true, std::memory_order_release); }
  bool cancelled() const { return cancelled_.load(std::memory_order_acquire); }

 private:
  std::unique_ptr<SampleRing> ring_;
  std::atomic<bool> cancelled_{false};
};

class Feeder {
 public:
  // threaded: a thread of its own fills the rings; otherwise FillAll does, when called.
  explicit Feeder(bool threaded);
  ~Feeder();  // the thread is told to stop and joined, never killed
  Feeder(const Feeder&) = delete;
  Feeder& operator=(const Feeder&) = delete;

  void Add(std::shared_ptr<StreamJob> job);
  // The job is cancelled and dropped; a fill already running finishes its piece first.
  void Remove(const StreamJob* job);
  // Fills every job's ring; then runs the idle task.
  void FillAll();
  // Runs on the feeder after each round (the SDL build writes the audio dump there).
  void SetIdleTask(std::function<void()> task);
  bool threaded() const { return thread_.joinable(); }

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::shared_ptr<StreamJob>> jobs_;
  std::function<void()> idle_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace qelta
