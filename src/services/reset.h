// The services' state back to what it is before start-up.
#pragma once

namespace services {

// Run flags, menu state, star table, header notice and the scratch line.
void reset_services();

}  // namespace services
