// TagLib changing the title of one file in place, as a whole program, for timing beside our
// write_title program as fresh processes.
//   taglib_title <file> <title>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: taglib_title <file> <title>\n");
        return 2;
    }
    TagLib::FileRef file(argv[1]);
    if (file.isNull() || !file.tag()) return 1;
    file.tag()->setTitle(TagLib::String(argv[2], TagLib::String::UTF8));
    return file.save() ? 0 : 1;
}
