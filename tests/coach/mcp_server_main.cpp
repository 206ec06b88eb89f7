// The tool server alone, as `pedalmoor --mcp` runs it.
#include "coach/TrainerBridge.h"

#include <cstring>

int main(int argc, char **argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--mcp") != 0)
        return 2;
    return pm::coach::runToolServer(argc, argv);
}
