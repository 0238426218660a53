// The assembly load options of the reader: the ZQI_ fields of the main menu read as the load
// options of the part to export and its components, and the search directories they name.
#include <stdlib.h>
#include <string.h>

#include "cadapi/qf.h"
#include "xlfui_menu.h"
#include "zqi_road.h"

namespace {

// The chosen index of a choose field, or -1 when the field is missing or of another kind.
int choice(const char *keyword)
{
    int index = -1;
    if (xlfui_getChooseField_num(keyword, &index) != 0) return -1;
    return index;
}

void free_pieces(char **pieces)
{
    if (!pieces) return;
    for (char **p = pieces; *p; ++p) free(*p);
    free(pieces);
}

} // namespace

extern "C" {

// 1 when assembly load options are to be set.
int GetZQProcAssem(void) { return choice("ZQI_PROC_ASSEM") == 1 ? 1 : 0; }

// The load-option word: 1 from the search directories, 2 from the part's folder, else 0.
int GetZQLoadOpt(void)
{
    int c = choice("ZQI_LOAD_OPTION");
    return c == 1 || c == 2 ? c : 0;
}

int GetZQCompFail(void) { return choice("ZQI_COMP_FAIL") == 1 ? 1 : 0; }

// 0 when components are not to be loaded, else 1.
int GetZQLoadComp(void) { return choice("ZQI_LOAD_COMP") == 1 ? 0 : 1; }

int GetZQLoadVer(void) { return choice("ZQI_LOAD_VER") == 1 ? 1 : 0; }

int GetZQCompSub(void) { return choice("ZQI_COMP_SUB") == 1 ? 1 : 0; }

const char *GetZQSearchDirs(void)
{
    char *text = nullptr;
    if (xlfui_getStringField_str("ZQI_SEARCH_DIRS", &text) != 0) return nullptr;
    return text;
}

// Hands the directories of ZQI_SEARCH_DIRS (split at blanks, tabs and commas) to the CAD
// interface, none of them searched below.
int zqi_set_search_dirs(void)
{
    const char *text = GetZQSearchDirs();
    if (!text || !text[0]) return 1;
    char **pieces = ui_parse_string(" \t,", text);
    if (!pieces || !pieces[0]) {
        free_pieces(pieces);
        return 1;
    }
    int n = 0;
    while (pieces[n]) ++n;
    logical *below = static_cast<logical *>(calloc((size_t)n, sizeof(logical)));
    int rc = below ? QF_ASSEM_set_search_directories(n, pieces, below) : QF_ERR_NO_MEMORY;
    free(below);
    free_pieces(pieces);
    return rc;
}

} // extern "C"
