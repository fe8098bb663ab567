#pragma once

#include <string_view>

#include "ui/Forms.h"

class QTextBrowser;
class QLineEdit;
class QPushButton;

/// The window that shows the reference's pages: Back, Forward, and a box whose keyword is looked up as F1 does.
namespace tavrin {

class THelpServices;

class THelpViewer : public TForm {
public:
    explicit THelpViewer(THelpServices& services);

    /// Shows the page at that full path, which may end in "#anchor", and the window.
    void Open(std::string_view path);
    /// The full path of the page shown, empty before any.
    std::string CurrentPage() const;
    /// The title of the page shown.
    std::string PageTitle() const;
    /// Offers the keywords of the index in the search box.
    void SetKeywords(const std::vector<std::string>& keywords);

private:
    void Search();
    void UpdateButtons();

    THelpServices& FServices;
    QTextBrowser* FBrowser;
    QLineEdit* FSearch;
    QPushButton* FBack;
    QPushButton* FForward;
};

}  // namespace tavrin
