// menuc SOURCE -o OUTPUT: compile a menu source into the menu file the run frame loads.
#include <cstdio>
#include <cstring>
#include <string>

#include "menuc.h"

int main(int argc, char **argv)
{
    std::string source, output;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "-o") && i + 1 < argc)
            output = argv[++i];
        else if (source.empty())
            source = argv[i];
        else {
            fprintf(stderr, "usage: menuc SOURCE -o OUTPUT\n");
            return 2;
        }
    }
    if (source.empty() || output.empty()) {
        fprintf(stderr, "usage: menuc SOURCE -o OUTPUT\n");
        return 2;
    }
    menuc::Source parsed;
    std::vector<std::string> errors;
    if (!menuc::parse_file(source, parsed, errors)) {
        for (const std::string &e : errors) fprintf(stderr, "%s\n", e.c_str());
        return 1;
    }
    std::vector<unsigned char> bytes = menuc::compile(parsed);
    // Written under a temporary name and renamed, so a failed run never leaves half a file.
    std::string temp = output + ".tmp";
    FILE *f = fopen(temp.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "%s: cannot be written\n", temp.c_str());
        return 1;
    }
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (fclose(f) == 0) && ok;
    if (!ok || rename(temp.c_str(), output.c_str()) != 0) {
        remove(temp.c_str());
        fprintf(stderr, "%s: cannot be written\n", output.c_str());
        return 1;
    }
    return 0;
}
