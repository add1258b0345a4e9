// The game's version, shown in the About box and by --version.
#pragma once

constexpr const char *KR_VERSION = "1.0";
