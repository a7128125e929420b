/*
 * Gives callers the one shared settings object, which they must not delete.
 */
#include "config/RegistryConfig.h"

extern "C" CConfig* GetConfig() { return &rodivuzi::RegistryConfig::Instance(); }
