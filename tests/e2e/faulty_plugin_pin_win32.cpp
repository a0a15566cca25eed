// The faulty fake's stays-loaded fault on Windows: the module pins itself, so that no
// FreeLibrary unloads it any more.
#include <windows.h>

void pinThisLibrary()
{
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCSTR>(&pinThisLibrary), &self);
}
