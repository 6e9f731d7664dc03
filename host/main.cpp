/*
 * Passes the command line to ProgramMain and returns its result as the exit code.
 */
#include "programmain.h"

int main(int argc, char **argv)
{
    return kvl::ProgramMain(argc, argv);
}
