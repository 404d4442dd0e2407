/*
 * Keeps the stop flags of network transfers in step across threads: Running lists its flag on
 * construction and delists it on destruction, and the stop calls set flags under the same mutex.
 */
#include "transfers.h"

namespace velmora {

Transfers::Running::Running(Transfers& transfers, std::string key) : transfers_(transfers) {
  std::lock_guard lock(transfers_.mutex_);
  // Erases one entry, not the key, so other waiting transfers under it stay expected.
  if (const auto expected = transfers_.expected_.find(key); expected != transfers_.expected_.end())
    transfers_.expected_.erase(expected);
  if (transfers_.closing_ || transfers_.stopped_early_.erase(key) > 0) stopped_->store(true);
  listed_ = transfers_.running_.emplace(std::move(key), stopped_);
}

Transfers::Running::~Running() {
  std::lock_guard lock(transfers_.mutex_);
  transfers_.running_.erase(listed_);
}

void Transfers::expect(std::string_view key) {
  std::lock_guard lock(mutex_);
  expected_.emplace(key);
}

void Transfers::stop(std::string_view key) {
  std::lock_guard lock(mutex_);
  const auto [first, last] = running_.equal_range(key);
  // Nothing is listed yet, so the stop is kept for Running's constructor to take up.
  if (first == last && expected_.contains(key)) stopped_early_.emplace(key);
  for (auto entry = first; entry != last; ++entry) entry->second->store(true);
}

void Transfers::stop_all() {
  std::lock_guard lock(mutex_);
  closing_ = true;
  for (auto& [key, stopped] : running_) stopped->store(true);
}

}  // namespace velmora
