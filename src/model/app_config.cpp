#include "model/app_config.h"

namespace qm590 {

AppConfig app_config;

}  // namespace qm590
