/*
 * Defines the shared settings and port values, all zero initially.
 */
#include "model/app_config.h"

namespace qm590 {

AppConfig app_config;
int16_t com1_base = 0;
int16_t com2_base = 0;
int16_t port_mask = 0;

}  // namespace qm590
