// Helper of the PLS interoperability check: writes and reads PLS files with our classes so that
// an INI reader that is not ours can check the other side. Texts cross as UTF-8.
//   PlsInteropTool write <file.pls> <list.txt>   one path per line of list.txt
//   PlsInteropTool read <file.pls> <out.txt>     "path<TAB>title" per entry
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "base/Text.h"
#include "formats/PlsFile.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    std::string mode = argv[1];
    std::string pls = argv[2];
    if (mode == "write") {
        std::ifstream list(argv[3], std::ios::binary);
        CPlsFile file;
        file.SetFileName(pls);
        int number = 0;
        for (std::string line; std::getline(list, line);)
            if (!line.empty()) file.WriteEntry(++number, base::Utf8ToAnsi(line));
        file.WriteCount(number);
        return 0;
    }
    if (mode == "read") {
        CPlsFile file;
        std::ostringstream out;
        int count = file.ReadCount(pls);
        for (int i = 1; i <= count; ++i) {
            M3U_ENTRY_INFO entry;
            file.ReadEntry(i, entry);
            out << base::AnsiToUtf8(entry.path) << '\t' << base::AnsiToUtf8(entry.title) << '\n';
        }
        std::ofstream(argv[3], std::ios::binary) << out.str();
        return 0;
    }
    return 2;
}
