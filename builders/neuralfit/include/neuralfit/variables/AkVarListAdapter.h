#ifndef NEURALFIT_AKVARLISTADAPTER_H
#define NEURALFIT_AKVARLISTADAPTER_H

#include "neuralfit/variables/AkVarAdapter.h"
#include "statbase/variables/AkVarList.h"

namespace AkNeural_820 {

/// A node of an AkItemList: the item (owned) and the next node.
template <typename T>
struct AkItemNode {
    T* item;
    AkItemNode* next;
};

/// A singly linked list that owns its items.
template <typename T>
class AkItemList {
public:
    AkItemList() : fpFirst(nullptr) {}
    ~AkItemList() { listClear(); }
    AkItemList(const AkItemList&) = delete;
    AkItemList& operator=(const AkItemList&) = delete;

    /// Links a new node holding the item after the given node; without a node it becomes the
    /// first node of an empty list, or follows the first node of a non-empty one. The node.
    AkItemNode<T>* listInsert(AkItemNode<T>* after, T* item) {
        AkItemNode<T>* node = new AkItemNode<T>{item, nullptr};
        if (after == nullptr) {
            if (fpFirst == nullptr) {
                fpFirst = node;
                return node;
            }
            after = fpFirst;
        }
        node->next = after->next;
        after->next = node;
        return node;
    }

    /// Deletes every node and its item, from the first.
    void listClear() {
        while (fpFirst != nullptr) {
            AkItemNode<T>* next = fpFirst->next;
            delete fpFirst->item;
            delete fpFirst;
            fpFirst = next;
        }
    }

    const AkItemNode<T>* First() const { return fpFirst; }

private:
    AkItemNode<T>* fpFirst;
};

/// The adapters of a dictionary's variables, in dictionary order.
class AkVarListAdapter {
public:
    explicit AkVarListAdapter(const AkXML_820::AkVarList& dictionary);

    /// The adapter of the variable's kind, with its flag or ordinal marker (a flag wins over
    /// ordinal); null for a variable that is neither continuous nor categorical.
    static AkVarAdapter* ParseAkVar(const AkXML_820::IAkVariable* variable);

    const AkItemList<AkVarAdapter>& GetList() const { return fList; }

private:
    AkItemList<AkVarAdapter> fList;
};

} // namespace AkNeural_820

#endif
