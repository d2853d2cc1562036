// Visibility of the camera manager library's exported classes and functions.
#pragma once

#if defined(OCULON_BUILDING)
#define OCULON_API __attribute__((visibility("default")))
#else
#define OCULON_API
#endif
