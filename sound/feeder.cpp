/*
 * Fills the streams' rings in rounds, on a thread of its own or in whoever calls FillAll. One
 * mutex guards the job list, the idle task and the stop flag. Each round copies the list and the
 * task under it and works on the copies, so Add and Remove need not wait for a decode.
 */
#include "sound/feeder.h"

#include <algorithm>
#include <chrono>

namespace qelta {

Feeder::Feeder(bool threaded) {
  if (threaded) thread_ = std::thread([this] { Run(); });
}

Feeder::~Feeder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    // Cancelling the jobs lets a round in progress end early, so the join below does not wait for
    // full rings.
    for (auto& job : jobs_) job->Cancel();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void Feeder::Add(std::shared_ptr<StreamJob> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_all();
}

void Feeder::Remove(const StreamJob* job) {
  std::shared_ptr<StreamJob> dropped;  // released after the lock
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::find_if(jobs_.begin(), jobs_.end(), [&](const auto& j) { return j.get() == job; });
  if (it == jobs_.end()) return;
  (*it)->Cancel();
  dropped = std::move(*it);
  jobs_.erase(it);
}

void Feeder::SetIdleTask(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(mutex_);
  idle_ = std::move(task);
}

void Feeder::FillAll() {
  std::vector<std::shared_ptr<StreamJob>> jobs;
  std::function<void()> idle;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The copied pointers keep a job alive through its fill even when Remove erases it meanwhile.
    jobs = jobs_;
    idle = idle_;
  }
  for (auto& job : jobs) {
    if (!job->cancelled()) job->Fill();
  }
  if (idle) idle();
}

void Feeder::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    lock.unlock();
    FillAll();
    lock.lock();
    // Rings hold more than a second; a few milliseconds between rounds keep them full.
    wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return stop_; });
  }
}

}  // namespace qelta
