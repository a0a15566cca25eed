// Loading through the dynamic linker of POSIX systems.
#include "plugin_library.h"

#include <dlfcn.h>

PluginLibrary::~PluginLibrary()
{
    close();
}

namespace
{

// A name without a slash would be searched for on the library path instead of taken as a file,
// so a bare file name means the one in the current directory.
std::string fileOf(const std::string& path)
{
    return path.find('/') == std::string::npos ? "./" + path : path;
}

} // namespace

bool PluginLibrary::open(const std::string& path, std::string& error)
{
    close();
    const std::string file = fileOf(path);
    dlerror();
    // Local binding keeps the entry names of two plug-ins loaded side by side apart.
    handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        const char* reason = dlerror();
        error = reason ? reason : "the dynamic linker gave no reason";
        return false;
    }
    return true;
}

void PluginLibrary::close()
{
    if (!handle) return;
    dlclose(handle);
    handle = nullptr;
}

void* PluginLibrary::findSymbol(const char* name) const
{
    return handle ? dlsym(handle, name) : nullptr;
}

bool PluginLibrary::isLoaded(const std::string& path)
{
    // RTLD_NOLOAD hands out a handle only to a library that is already there.
    void* existing = dlopen(fileOf(path).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!existing) return false;
    dlclose(existing);
    return true;
}
