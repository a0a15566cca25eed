// The toolkit finds its resources in the UI library itself: the handle is the library's own.
#include "toolkit/core/module.h"

#include <dlfcn.h>

void* toolkitModuleHandle()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&toolkitModuleHandle), &info) == 0) return nullptr;
    return info.dli_fbase;
}
