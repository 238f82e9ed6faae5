// The editor's batch flag held for the length of a batch over all parcels.
#pragma once

namespace kelb {

/// Sets \p flag (the editor's UpdateAllParcelsActive) while it lives and clears it however the
/// batch ends.
struct BatchFlag {
    explicit BatchFlag(bool& flag) : mFlag(flag) { mFlag = true; }
    ~BatchFlag() { mFlag = false; }
    BatchFlag(const BatchFlag&) = delete;
    BatchFlag& operator=(const BatchFlag&) = delete;
    bool& mFlag;
};

} // namespace kelb
