#include "tavrin/designer/commands/DesignerDialogs.h"

#include "plugin-api/DesignIntf.h"
#include "tavrin/designer/commands/AlignDlg.h"
#include "tavrin/designer/commands/DesignerTargets.h"
#include "tavrin/designer/commands/ScaleDlg.h"
#include "tavrin/designer/commands/SizeDlg.h"
#include "tavrin/designer/commands/TabEdit.h"

namespace tavrin {

namespace {

class TDesignerDialogs : public IDesignerDialogs {
public:
    // The designer's own commands make one change of both axes, which one Undo takes back.
    void EditAlign(const Ref<IDesigner>& designer) override {
        if (!designer)
            return;
        TAlignDialog dialog;
        if (dialog.Execute())
            AlignSelection(*designer, dialog.GetHorizontal(), dialog.GetVertical());
    }
    void EditSize(const Ref<IDesigner>& designer) override {
        if (!designer)
            return;
        TSizeDialog dialog;
        if (dialog.Execute())
            SizeSelection(*designer, dialog.GetHorizontal(), dialog.AbsWidth(), dialog.GetVertical(),
                          dialog.AbsHeight());
    }
    void EditScale(const Ref<IDesigner>& designer) override { ScaleDialog(DesignerScaleable(designer)); }
    void EditTabOrder(const Ref<IDesigner>& designer) override {
        if (designer)
            EditTabDialog(DesignerTabOrderable(designer, TabOrderParent(*designer)));
    }

    void AlignDialog(const Ref<IOTAAlignable>& alignable) override { tavrin::AlignDialog(alignable); }
    void SizeDialog(const Ref<IOTAAlignable>& alignable) override { tavrin::SizeDialog(alignable); }
    void ScaleDialog(const Ref<IOTAScaleable>& scaleable) override { tavrin::ScaleDialog(scaleable); }
    void EditTabDialog(const Ref<IOTATabOrderable>& tabOrderable) override { tavrin::EditTabDialog(tabOrderable); }
};

}  // namespace

void InitDesignerDialogs() { SetDesignerDialogs(New<TDesignerDialogs>()); }

void DoneDesignerDialogs() { SetDesignerDialogs(nullptr); }

}  // namespace tavrin
