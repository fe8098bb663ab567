#include "controls/VirtualNode.h"

inline namespace kiriv {

int TVirtualNode::Level() const {
    int level = 0;
    for (const TVirtualNode* ancestor = Parent(); ancestor; ancestor = ancestor->Parent())
        ++level;
    return level;
}

bool TVirtualNode::IsWithin(const TVirtualNode* ancestor) const {
    const TVirtualNode* node = this;
    while (node && node != ancestor)
        node = node->FParent;
    return node;
}

}  // namespace kiriv
