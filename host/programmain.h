#pragma once

namespace kvl {

// The whole life of the executable: services, start-up configuration, splash, sign-on, main
// window and message loop, and the one way out through SystemExit.
int ProgramMain(int argc, char **argv);

} // namespace kvl
