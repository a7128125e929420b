// Helper of the PLS interoperability check: writes and reads PLS files with our classes so that
// an INI reader that is not ours can check the other side. Texts cross as UTF-8.
//   PlsInteropTool write <file.pls> <list.txt>   "path<TAB>title<TAB>length" per line of list.txt
//   PlsInteropTool read <file.pls> <out.txt>     "path<TAB>title<TAB>length" per entry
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
        for (std::string line; std::getline(list, line);) {
            if (line.empty()) continue;
            std::istringstream fields(line);
            std::string path, title, length;
            std::getline(fields, path, '\t');
            std::getline(fields, title, '\t');
            std::getline(fields, length, '\t');
            file.WriteEntry(++number, base::ToWide(path, CP_UTF8), base::Utf8ToAnsi(title),
                            length.empty() ? -1 : std::stoi(length));
        }
        return file.WriteCount(number) ? 0 : 1;
    }
    if (mode == "read") {
        CPlsFile file;
        std::ostringstream out;
        int count = file.ReadCount(pls);
        for (int i = 1; i <= count; ++i) {
            M3U_ENTRY_INFO entry;
            file.ReadEntry(i, entry);
            out << base::ToAnsi(entry.path, CP_UTF8) << '\t' << base::ToAnsi(entry.title, CP_UTF8) << '\t'
                << entry.duration << '\n';
        }
        std::ofstream(argv[3], std::ios::binary) << out.str();
        return 0;
    }
    return 2;
}
