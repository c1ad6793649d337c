#pragma once

// The one convention every engine list follows: a head and a tail pointer in
// the run-state record; a list is empty when its head is null, whatever its
// tail still names; nodes are heap blocks owned by their list.

namespace enginelist {

// Links node behind the tail. On an empty list the node becomes head and
// tail; the stale tail of a freed list is never followed. When the tail
// unexpectedly has a successor nothing is linked and false is returned (the
// caller still owns the node).
template <typename Node>
bool append(Node*& head, Node*& tail, Node* node)
{
    node->next = nullptr;
    if (head == nullptr) {
        head = node;
        tail = node;
        return true;
    }
    if (tail->next != nullptr)
        return false;
    tail->next = node;
    tail = node;
    return true;
}

// append, noting what it did in the appender's three pointers, which the
// caller has cleared: previous takes the old tail of a list that was not
// empty; first (list was empty) or fresh (it was not) takes the node once it
// is linked.
template <typename Node>
bool appendNoting(Node*& head, Node*& tail, Node* node, Node*& first, Node*& fresh, Node*& previous)
{
    const bool wasEmpty = head == nullptr;
    if (!wasEmpty)
        previous = tail;
    if (!append(head, tail, node))
        return false;
    (wasEmpty ? first : fresh) = node;
    return true;
}

// Frees the list from its head, keeping the successor in the cursor while a
// node is freed; head and cursor end null, the tail is left as it was.
template <typename Node>
void free(Node*& head, Node*& cursor)
{
    cursor = head;
    while (cursor != nullptr) {
        head = cursor;
        cursor = cursor->next;
        delete head;
    }
    head = nullptr;
    cursor = nullptr;
}

} // namespace enginelist
