// What the text codes reach in the pictures: the text of a picture. The
// engine's start connects it (shell/start_links.h); until then there are no
// pictures.
#pragma once

#include <cstdint>
#include <string>

#include "base/link_record.h"

struct ScriptPictureLinksRecord {
    // What "\pic[n]" inserts: the text of picture n, or its file name when
    // it shows no text; "<<NotFound>>" when there is no picture n.
    std::string (*pictureText)(int32_t number) = [](int32_t) { return std::string("<<NotFound>>"); };
};
#define SCRIPT_PICTURE_LINKS_ENTRIES(X) X(pictureText)
ENGINE_LINK_RECORD(ScriptPictureLinksRecord, SCRIPT_PICTURE_LINKS_ENTRIES)
extern ScriptPictureLinksRecord ScriptPictureLinks;
