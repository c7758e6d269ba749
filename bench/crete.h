#pragma once
// The peak resident size of this process, as the kernel counts it for the
// program's own address space (VmHWM). Unlike the rusage that a parent
// collects, it does not start from the parent's size at spawn time.
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace banc {

// KiB; 0 where /proc is missing.
inline long creteKo() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char ligne[256];
    long ko = 0;
    while (std::fgets(ligne, sizeof ligne, f))
        if (std::strncmp(ligne, "VmHWM:", 6) == 0) {
            ko = std::strtol(ligne + 6, nullptr, 10);
            break;
        }
    std::fclose(f);
    return ko;
}

}  // namespace banc
