// Writes a generated whole-site document, for the whole-site benchmark script and for trying
// the program on a large installation:
//   generate_site OUT.TSR [OBJECTS BLOCKS FUSES MEASUREMENTS_PER_FUSE MEASUREMENT_LIMIT]
#include <cstdlib>
#include <iostream>

#include "core/common/file_io.h"
#include "site_generator.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 7) {
        std::cerr << "usage: generate_site OUT.TSR [OBJECTS BLOCKS FUSES MEASUREMENTS_PER_FUSE "
                     "MEASUREMENT_LIMIT]\n";
        return 2;
    }
    tessaro::bench::SiteShape shape;
    if (argc == 7) {
        shape.objects = std::atoi(argv[2]);
        shape.blocksPerObject = std::atoi(argv[3]);
        shape.fusesPerBlock = std::atoi(argv[4]);
        shape.measurementsPerFuse = std::atoi(argv[5]);
        shape.measurementLimit = std::atoi(argv[6]);
    }
    const std::string bytes = tessaro::bench::BuildSiteFile(shape);
    if (const std::string problem = tessaro::WriteFileAtomically(argv[1], bytes);
        !problem.empty()) {
        std::cerr << "generate_site: " << problem << "\n";
        return 1;
    }
    std::cout << argv[1] << ": " << bytes.size() << " bytes\n";
    return 0;
}
