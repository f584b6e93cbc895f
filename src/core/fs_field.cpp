// FSField: holds its text in a DynString of the usual initial capacity.
#include "core/fs_field.h"

FSField::FSField(unsigned id, const char* text) : id_(id), text_(text, 64) {}

FSField::~FSField() = default;
