// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/PacketQueue.h"

// Refuses new entries once aborted. The byte count adds the packet's size plus kEntryOverhead, so
// a 1000-byte packet adds 1072 and a flush marker, having no packet, adds only 72.
int TPacketQueue::Append(TQueuedPacket entry) {
    std::lock_guard lock(mutex_);
    if (abort_) return -1;
    bytes_ += (entry.packet ? entry.packet->size : 0) + kEntryOverhead;
    entries_.push_back(std::move(entry));
    cond_.notify_one();
    return 0;
}

int TPacketQueue::Put(const AVPacket& packet) {
    TQueuedPacket e;
    e.packet = av::MakePacket();
    // The entry holds its own new reference to the packet's data; the caller's packet is left as
    // it was.
    if (!e.packet || av_packet_ref(e.packet.get(), &packet) < 0) return -1;
    return Append(std::move(e));
}

int TPacketQueue::PutEmpty(int streamIndex) {
    TQueuedPacket e;
    e.packet = av::MakePacket();
    if (!e.packet) return -1;
    e.packet->stream_index = streamIndex;
    return Append(std::move(e));
}

int TPacketQueue::PutFlush(double dropBefore, int generation) {
    TQueuedPacket e;
    e.flush = true;
    e.dropBefore = dropBefore;
    e.generation = generation;
    return Append(std::move(e));
}

// The abort check comes before the entries, so after Abort the queued entries are no longer handed
// out. The loop re-checks after each wake-up, and the byte count drops by exactly what Append
// added.
int TPacketQueue::Get(TQueuedPacket& out, bool block) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (abort_) return -1;
        if (!entries_.empty()) {
            out = std::move(entries_.front());
            entries_.pop_front();
            bytes_ -= (out.packet ? out.packet->size : 0) + kEntryOverhead;
            return 1;
        }
        if (!block) return 0;
        cond_.wait(lock);
    }
}

// Leaves the abort flag alone and wakes no waiter.
void TPacketQueue::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    bytes_ = 0;
}

void TPacketQueue::Abort() {
    std::lock_guard lock(mutex_);
    abort_ = true;
    cond_.notify_all();
}

// Keeps whatever entries are still queued.
void TPacketQueue::Start() {
    std::lock_guard lock(mutex_);
    abort_ = false;
}

int TPacketQueue::Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(entries_.size());
}

int64_t TPacketQueue::Bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

bool TPacketQueue::Aborted() const {
    std::lock_guard lock(mutex_);
    return abort_;
}
