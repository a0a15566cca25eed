// The process's open file descriptors, for tests that a connection or a file opened on the way
// is closed again. Linux only (/proc).
#pragma once

#include <dirent.h>

inline int openFileDescriptors()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd"))
    {
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count;
}
