#pragma once
// A file held in memory, so the fxp/fxb reader can be driven through thousands of files (and
// the fuzzer's inputs) without the file system.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "ChunkFixture.h"
#include "base/COrvFile.h"

namespace nuvq_test
{
class MemoryFile : public COrvFile
{
public:
    explicit MemoryFile(Bytes data = Bytes()) : data_(std::move(data)) {}
    bool Open(const char*, int32_t) override { return true; }
    bool Close() override { return true; }
    bool IsOpen() const override { return true; }
    size_t Read(void* buffer, size_t count) override
    {
        const size_t n = pos_ < data_.size() ? std::min(count, data_.size() - pos_) : 0;
        if (n)
            std::memcpy(buffer, &data_[pos_], n);
        pos_ += n;
        return n;
    }
    size_t Write(const void* buffer, size_t count) override
    {
        const size_t n = std::min(count, writeLimit_ - std::min(writeLimit_, data_.size()));
        data_.insert(data_.end(), static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + n);
        return n;
    }
    bool Seek(int32_t offset, int32_t origin) override
    {
        const int64_t base = origin == 0 ? static_cast<int64_t>(pos_)
            : origin == 1                ? static_cast<int64_t>(data_.size())
                                         : 0;
        if (base + offset < 0)
            return false;
        pos_ = static_cast<size_t>(base + offset);  // beyond the end is allowed, as with fseek
        return true;
    }
    bool GetPos(uint32_t& position) override
    {
        position = static_cast<uint32_t>(pos_);
        return true;
    }

    Bytes data_;
    size_t pos_ = 0;
    size_t writeLimit_ = std::numeric_limits<size_t>::max();
};
}  // namespace nuvq_test
