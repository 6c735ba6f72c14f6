// Entry point of the Windows DLL. The library has no start-up work; it only
// declines the per-thread attach and detach notifications it does not use.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
    if (reason == DLL_PROCESS_ATTACH) {
        // May return FALSE when the C runtime keeps thread-local storage;
        // the notifications then simply keep coming, which is harmless.
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
