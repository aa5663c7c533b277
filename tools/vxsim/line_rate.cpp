// Apart from main.cpp: the kernel's termios2 and the C library's termios cannot meet in one file.
#include "line_rate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace vxsim {

int LineRate(int fd) {
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0) return 0;
    return static_cast<int>(tio.c_ospeed);
}

}  // namespace vxsim
