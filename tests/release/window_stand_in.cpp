// An empty windowed program that carries the window's resources in the cross build, where the
// window itself (which needs Qt) is not built, so that its version block and manifest are
// compiled by the same resource compiler and read back like the command-line tool's.

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return 0;
}
