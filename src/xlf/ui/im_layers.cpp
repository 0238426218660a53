// Layer-mask edits: a change expression typed into one field is merged into the mask expression
// of another (union to enable, difference to disable) and the change field is cleared. Both
// texts are set expressions; the expression size and the first layer the merge needs are put
// back afterwards, so later mask parses are not affected.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "im_actions.h"
#include "im_internal.h"
#include "ui_clocale.h"
#include "xlf_set.h"

namespace {

enum { NEXT_FIELD_SKIP = -26 };

struct LayerEdit {
    const char *change;
    const char *mask;
    bool enable;
    int size;
    int first_layer; // -1: unchanged
    const char *full_text;
};

const LayerEdit zq_enable = {"ZQI_LAYERE_MASK", "ZQI_LAYER_MASK", true, 256, -1, "1-256"};
const LayerEdit zq_disable = {"ZQI_LAYERD_MASK", "ZQI_LAYER_MASK", false, 256, -1, "1-256"};
const LayerEdit iges_enable = {"IG2ZQ_ENABLE_LAYER", "IG2ZQ_LAYER_MASK", true, 99999, 0, "0-99999"};
const LayerEdit iges_disable = {
    "IG2ZQ_DISABLE_LAYER", "IG2ZQ_LAYER_MASK", false, 99999, 0, "0-99999"};

// A change text holds digits, blanks and the expression signs only.
bool valid_change(const char *text)
{
    if (!text || !*text) return false;
    for (const unsigned char *p = (const unsigned char *)text; *p; ++p) {
        if (isalpha(*p)) return false;
        if (ispunct(*p) && !strchr("*,-~", *p)) return false;
    }
    return true;
}

void set_text(ui_field *field, const char *text)
{
    ui_string_value *v = (ui_string_value *)field->value;
    if (char *copy = ui_strdup(text)) {
        free(v->text);
        v->text = copy;
    }
}

// The mask field's text merged with the change, or NULL when either does not parse.
char *merged(const LayerEdit &edit, const char *change, const char *mask)
{
    XlfSet *c = XlfSetExprFromString(change);
    XlfSet *m = XlfSetExprFromString(mask);
    char *result = nullptr;
    if (c && m) {
        XlfSet *r = edit.enable ? XlfSetUnion(m, c) : XlfSetDifference(m, c);
        const char *printed = r ? XlfSetExprPrint(r) : nullptr;
        if (printed) result = ui_strdup(strcmp(printed, "*") == 0 ? edit.full_text : printed);
        if (r) XlfSetDestroy(r);
    }
    if (c) XlfSetDestroy(c);
    if (m) XlfSetDestroy(m);
    return result;
}

int run(const LayerEdit &edit, int key)
{
    if (key == UI_KEY_SETUP || key == UI_KEY_REJECT) return key;
    ui_field *change = im_typed_field(edit.change, UI_FIELD_STRING);
    if (!change) return NEXT_FIELD_SKIP;
    const char *change_text = ((ui_string_value *)change->value)->text;
    if (!valid_change(change_text)) {
        set_text(change, "");
        return NEXT_FIELD_SKIP;
    }
    int saved_size = XlfGetExprDefaultSize();
    int saved_first = XlfGetFirstLayer();
    XlfSetExprDefaultSize(edit.size);
    if (edit.first_layer >= 0) XlfSetFirstLayer(edit.first_layer);
    if (ui_field *mask = im_typed_field(edit.mask, UI_FIELD_STRING)) {
        const char *mask_text = ((ui_string_value *)mask->value)->text;
        if (char *text = merged(edit, change_text, mask_text ? mask_text : "")) {
            set_text(mask, text);
            free(text);
        }
    }
    set_text(change, "");
    XlfSetFirstLayer(saved_first);
    XlfSetExprDefaultSize(saved_size);
    return NEXT_FIELD_SKIP;
}

} // namespace

extern "C" {

int im0330(int key, void *) { return run(zq_enable, key); }
int im0332(int key, void *) { return run(zq_disable, key); }
int igespost_layer_enable(int key, void *) { return run(iges_enable, key); }
int igespost_layer_disable(int key, void *) { return run(iges_disable, key); }

int GetHighestNum(const char *text)
{
    if (!text) return 0;
    long long best = 0;
    bool open_range = false;
    const char *p = text;
    while (*p) {
        if (*p < '1' || *p > '9') {
            ++p; // blanks, zeros and other characters
            continue;
        }
        long long n = 0;
        while (*p >= '0' && *p <= '9') {
            if (n < 1000000) n = n * 10 + (*p - '0');
            ++p;
        }
        if (n > best) {
            best = n;
            const char *q = p;
            while (*q == ' ') ++q;
            open_range = *q == '-';
        }
    }
    if (open_range) return best < 1000 ? 1000 : 99999;
    return best >= 100000 ? 99999 : (int)best;
}

} // extern "C"
