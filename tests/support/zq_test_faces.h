// The faces of a CAD body object in the tests: all of them, or those of one face type (header
// only, so that the CAD layer's own suite can use it).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "cadapi/qf.h"

namespace zqtest {

// The faces of the body, in the body's order; of face type `type` only when it is not -1.
inline std::vector<tag_t> body_faces(tag_t body, int type = -1)
{
    QF_list_p_t list = nullptr;
    int n = 0;
    std::vector<tag_t> out;
    EXPECT_EQ(QF_MODL_ask_body_faces(body, &list), 0);
    QF_MODL_ask_list_count(list, &n);
    for (int i = 0; i < n; i++) {
        tag_t f = 0;
        int t = 0;
        QF_MODL_ask_list_item(list, i, &f);
        if (type == -1 || (QF_MODL_ask_face_type(f, &t) == 0 && t == type)) out.push_back(f);
    }
    QF_MODL_delete_list(&list);
    return out;
}

// The body's first face of face type `type`; 0 when it has none.
inline tag_t first_face_of_type(tag_t body, int type)
{
    std::vector<tag_t> faces = body_faces(body, type);
    return faces.empty() ? 0 : faces.front();
}

} // namespace zqtest
