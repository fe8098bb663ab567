#pragma once

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugin-api/FileHistory.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;

/// The "History" page of the editor window: the versions that the history providers know of the file, what each
/// holds, and the differences between two of them. A version can become the file again.
namespace tavrin {

class TDifferenceFrame;

class THistoryFrame : public QWidget {
public:
    explicit THistoryFrame(QWidget* parent = nullptr);
    ~THistoryFrame() override;

    /// Reads the versions anew. An empty name shows nothing.
    void ShowFile(const std::string& fileName);
    const std::string& FileName() const { return FFileName; }
    int VersionCount() const { return static_cast<int>(FVersions.size()); }
    /// Asks, then makes the selected version the file's content once it is read aside; what it replaces is kept as a
    /// backup. A revert asked for while another is still being read takes its place.
    void RevertSelected();
    /// Whether the versions chosen last are still being read from the disk or shown.
    bool Reading() const { return FReadingContents || FReadingDifferences; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct TVersion {
        Ref<IOTAFileHistory> History;
        int Index;
    };

    void Build();
    void SelectionChanged();
    void UpdateDifferences();
    /// Reads the chosen versions aside: with `contents` the selected one for the Contents pane, and the two compared.
    /// What comes back for versions chosen before others is dropped.
    void ReadVersions(bool contents);
    /// Makes `text` the file's content, through its editor when it is open.
    static void Revert(QPointer<THistoryFrame> frame, const std::string& fileName, std::string text);
    /// Reads the versions anew once a revert has reached the disk.
    void Reverted(const std::string& fileName);
    std::string Content(int version) const;
    std::string Caption(int version) const;

    std::string FFileName;
    std::vector<TVersion> FVersions;
    QTreeWidget* FList = nullptr;
    QTabWidget* FTabs = nullptr;
    QPlainTextEdit* FContents = nullptr;
    QLabel* FReadingLabel = nullptr;
    QLabel* FInfo = nullptr;
    QComboBox* FLeft = nullptr;
    QComboBox* FRight = nullptr;
    TDifferenceFrame* FDifferences = nullptr;
    /// The reads asked for last, counted, of the Contents pane's version, of the compared ones and of the version to
    /// revert to; shared with the thread that reads, which passes over what has been asked for again meanwhile.
    struct TRequests {
        std::atomic<uint64_t> Contents = 0, Differences = 0, Revert = 0;
    };
    std::shared_ptr<TRequests> FRequests = std::make_shared<TRequests>();
    bool FReadingContents = false, FReadingDifferences = false;
};

void InitHistoryView();
void DoneHistoryView();

}  // namespace tavrin
