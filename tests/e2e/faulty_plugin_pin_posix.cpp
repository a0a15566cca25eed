// The faulty fake's stays-loaded fault on POSIX systems: the library opens itself once more
// with RTLD_NODELETE, so that no dlclose unloads it any more.
#include <dlfcn.h>

void pinThisLibrary()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&pinThisLibrary), &info) == 0 || !info.dli_fname) return;
    dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
