#pragma once

#include <QImage>

#include "plugin-api/PaletteAPI.h"
#include "ui/Forms.h"

class QComboBox;
class QLabel;
class QLineEdit;

/// "Component Template Information": the name, palette page and icon of a new component template. The caller may
/// suggest a name in ComponentName before Execute, and after a true result reads ComponentName, PageList and
/// GetBitmap. Main thread only.
namespace pellam {

class TComponentNameDlg : public TDialog {
public:
    /// Throws "Failed to find the TComponent base group." without a palette.
    TComponentNameDlg();

    /// The icon is copied when given.
    bool Execute(const QImage* bitmap = nullptr);
    const QImage& GetBitmap() const { return FBitmap; }
    /// Takes a new icon; throws when it is 25 pixels or more in either direction.
    void SetBitmap(const QImage& bitmap);
    /// The kind of form the template is made on, "sfm" by default; the name must fit the template library with it.
    void SetDesignerType(std::string designerType) { FDesignerType = std::move(designerType); }

    QLineEdit* const ComponentName;
    QComboBox* const PageList;
    QLabel* const Preview;

private:
    void OKButtonClick();
    void ChangeButtonClick();

    Ref<IOTAPaletteGroup> FComponentsGroup;
    QImage FBitmap;
    std::string FDesignerType = "sfm";
};

inline constexpr char TemplatesSection[] = "Component Templates";

}  // namespace pellam
