#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Format.h"
#include "controls/VirtualTree.h"
#include "tavrin/structure/StructureViewForm.h"
#include "tavrin/structure/StructureViewServices.h"
#include "tests/support/Gui.h"

namespace tavrin {

/// A node of a test's own structure. Children are made by the test, and may be changed between rebuilds.
class TTestNode : public virtual IOTAStructureNode {
public:
    explicit TTestNode(std::string caption) : Caption(std::move(caption)) {}

    Ref<TTestNode> Add(const Ref<TTestNode>& child) {
        child->Parent = this;
        Children.push_back(child);
        return child;
    }
    Ref<TTestNode> Add(std::string caption) { return Add(New<TTestNode>(std::move(caption))); }

    int AddChildNode(const Ref<IOTAStructureNode>&, int) override { return -1; }
    std::string GetCaption() override { return Caption; }
    int GetChildCount() override { return static_cast<int>(Children.size()); }
    Ref<IOTAStructureNode> GetChild(int index) override { return Children.at(index); }
    bool GetExpanded() override { return Expanded; }
    void SetExpanded(bool expanded) override { Expanded = expanded; }
    bool GetFocused() override { return Focused; }
    void SetFocused(bool focused) override { Focused = focused; }
    std::string GetHint() override { return {}; }
    int GetImageIndex() override { return -1; }
    std::string GetName() override { return Caption; }
    Ref<IOTAStructureNode> GetParent() override { return Parent.Get(); }
    bool GetSelected() override { return Selected; }
    void SetSelected(bool selected) override { Selected = selected; }
    int GetStateIndex() override { return -1; }
    intptr_t GetData() override { return Data; }
    void SetData(intptr_t data) override { Data = data; }
    void RemoveChildNode(int index) override { Children.erase(Children.begin() + index); }

    std::string Caption;
    std::vector<Ref<TTestNode>> Children;
    TWeak<TTestNode> Parent;
    bool Expanded = false, Focused = false, Selected = false;
    intptr_t Data = 0;
};

/// A context whose root nodes the test fills; it counts what the view asks of it.
class TTestContext : public virtual IOTAStructureContext {
public:
    Ref<TTestNode> AddRoot() {
        Roots.push_back(New<TTestNode>("root"));
        return Roots.back();
    }

    std::string GetContextIdent() override { return "Test"; }
    std::string GetStructureType() override { return Type; }
    unsigned GetTreeOptions() override { return Options; }
    int GetRootNodeCount() override { return static_cast<int>(Roots.size()); }
    Ref<IOTAStructureNode> GetRootNode(int index) override { return Roots.at(index); }
    void ContextNodeSelected(const Ref<IOTAStructureNode>& node) override {
        Selections.push_back(node ? node->GetCaption() : "nil");
    }
    bool ContextDefaultNodeAction(const Ref<IOTAStructureNode>& node, unsigned) override {
        Actions.push_back(node->GetCaption());
        return true;
    }
    bool SameContext(const Ref<IOTAStructureContext>& other) override { return other.Get() == this; }

    std::vector<Ref<TTestNode>> Roots;
    std::string Type = "Test";
    unsigned Options = 0;
    std::vector<std::string> Selections, Actions;
};

/// A service and window of the test's own, as a personality's context meets them.
class TTestStructureService : public TBaseStructureViewServices {
public:
    TStructureViewForm* Form = nullptr;
    int Refreshes = 0;

protected:
    void NotifyStructureChanged() override { ++Refreshes; }
    TStructureViewForm* GetStructureForm() override { return Form; }
};

class TTestStructureForm : public TStructureViewForm {
public:
    explicit TTestStructureForm(TBaseStructureViewServices& service) : FService(service) {}
    TBaseStructureViewServices* GetBaseViewService() override { return &FService; }

private:
    TBaseStructureViewServices& FService;
};

/// An open folder of routines "P0000" on, in a root of its own.
inline Ref<TTestNode> AddOpenFolder(TTestContext& context, int count) {
    auto folder = context.AddRoot()->Add("Folder");
    folder->Expanded = true;
    for (int i = 0; i < count; ++i)
        folder->Add(Format("P%04d", i));
    return folder;
}

class StructureTest : public testing::Test {
protected:
    StructureTest() {
        NeedApplication();
        Form = new TTestStructureForm(*Service);
        Service->Form = Form;
        Form->resize(300, 400);
        Form->show();
        // The focus that showing gives arrives now, not in the middle of a test.
        Application().ProcessMessages();
    }
    ~StructureTest() override {
        if (!Form)
            return;
        Service->SetStructureContext(nullptr);
        delete Form;
    }

    TVirtualTree& Tree() const { return Form->Tree(); }

    /// The rows that exist, as "a(b c+) d": "+" for children not made yet, "[x]" for a selected row.
    std::string Rows(const TVirtualNode* parent = nullptr) const {
        std::string rows;
        for (int index = 0; const TVirtualNode* row = Tree().Child(parent, index); ++index) {
            std::string text = Tree().OnGetText(const_cast<TVirtualNode&>(*row), 0);
            if (Tree().IsSelected(row))
                text = "[" + text + "]";
            rows += (rows.empty() ? "" : " ") + text;
            if (Tree().Child(row, 0))
                rows += row->Expanded() ? "(" + Rows(row) + ")" : "{" + Rows(row) + "}";
            else if (row->HasChildren())
                rows += "+";
        }
        return rows;
    }

    TVirtualNode* Row(std::string_view caption) const {
        return Tree().Find([&](TVirtualNode& row) { return Tree().OnGetText(row, 0) == caption; });
    }

    /// The caption of a row of the open folder of a context that AddOpenFolder made, which asks for the row.
    std::string FolderCaption(int index) const { return Tree().OnGetText(*Tree().Child(Row("Folder"), index), 0); }
    /// Sets a context of one open folder of 3,000 routines and answers it and the folder; the folder's row at `shown`
    /// is asked for first, as one scrolled into view, where it is not -1.
    std::pair<Ref<TTestContext>, Ref<TTestNode>> ShownFolderOf3000(int shown) {
        auto context = New<TTestContext>();
        auto folder = AddOpenFolder(*context, 3000);
        Service->SetStructureContext(context);
        if (shown >= 0)
            EXPECT_EQ(FolderCaption(shown), Format("P%04d", shown));
        return {context, folder};
    }

    Ref<TTestContext> Unit() {
        auto context = New<TTestContext>();
        auto root = context->AddRoot();
        auto classes = root->Add("Classes");
        auto form = classes->Add("TForm1");
        form->Add("FCount");
        form->Add("Button1Click");
        classes->Add("TData")->Add("Value");
        root->Add("Uses")->Add("SysUtils");
        return context;
    }

    Ref<TTestStructureService> Service = New<TTestStructureService>();
    TTestStructureForm* Form;
};

}  // namespace tavrin
