// Marks what leaves a suite library; everything else is hidden.
#pragma once
#define JOLV_API __attribute__((visibility("default")))
#ifdef __cplusplus
#define JOLV_C extern "C"
#else
#define JOLV_C
#endif
#define JOLV_C_API JOLV_C JOLV_API
