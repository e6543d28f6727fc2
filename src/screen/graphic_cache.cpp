#include "screen/graphic_cache.h"

#include "platform/sys.h"

void ReleaseGraphicCache() {
    for (const auto& entry : GraphicCache.handles)
        for (KitHandle h : entry)
            Sys_DeleteHandle(h);
    GraphicCache = GraphicCacheRecord{};
}

// Nothing is cached until the graphic loader lands.
void ReLoadGraphic(int32_t) {}
