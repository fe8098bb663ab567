#pragma once

#include "plugin-api/Services.h"
#include "tavrin/designer/palette/PalMgr.h"

/// The IDE's services as far as design packages reach them: the component palette.
struct TPaletteServices : tavrin::TPaletteManager, IQuorvelIDEServices {
    Ref<TObject> GetService(TInterfaceId) override { return nullptr; }
};
