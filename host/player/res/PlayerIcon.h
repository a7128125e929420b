#pragma once
// The player's icon: the first in the file, so the shell shows it for mavrin.exe.
#define IDI_PLAYER 1
