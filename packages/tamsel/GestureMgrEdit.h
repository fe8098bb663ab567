#pragma once

#include "ui/Forms.h"
#include "tamsel/GestureModel.h"

class QTreeWidget;

namespace tamsel {

/// "Custom Gestures": a gesture manager's recorded gestures, as working copies until OK.
class TGestureManagerEditorForm : public TDialog {
public:
    explicit TGestureManagerEditorForm(std::string_view managerName);

    void SetCustomGestures(const TGestureItems& gestures);
    const TGestureItems& GetCustomGestures() const { return FCustomGestures; }
    QTreeWidget* List() const { return FList; }
    /// The identifiers of the selected rows, in list order.
    std::vector<int> SelectedIds() const;

    void CreateGesture();
    void EditGesture();
    void DeleteGestures();
    void ImportGestures();
    void ExportGestures();
    /// The file's gestures join the list; a single one goes through the editor first.
    void ImportFile(const std::string& fileName);
    /// The selected gestures as a gesture file, or as a Pascal unit for a name ending in ".pas".
    void ExportFile(const std::string& fileName);

private:
    void RefreshCustomGestureList();
    void UpdateButtons();
    std::vector<TGesture> SelectedGestures() const;

    TGestureItems FCustomGestures;
    QTreeWidget* FList;
    QPushButton* FCreate;
    QPushButton* FDelete;
    QPushButton* FEdit;
    QPushButton* FImport;
    QPushButton* FExport;
};

}  // namespace tamsel
