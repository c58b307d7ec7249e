/*
 * Passes the command line to ProjectMain and returns its exit code.
 */
#include "ProjectMainUnit.h"

int main(int argc, char **argv)
{
    return ProjectMain(argc, argv);
}
