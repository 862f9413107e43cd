// The ec-to-ta translator: keeps the part of a loaded program that the
// property (its first output) and the assertions depend on, names its
// memories, first-instant flags, inputs and locals, and writes the program as
// a ta file "NODE.ta" in the current directory.
//
// The translator is one pass with module-wide state: mark_net, then write_ta.
// Every form without a ta counterpart is refused while marking, so that the
// writing step cannot fail half-way; the file is written to a temporary name
// and renamed over "NODE.ta" only once complete.
#ifndef TRANSLATOR_TRANDEL_H
#define TRANSLATOR_TRANDEL_H

#include <string>

#include "eclib/net.h"
#include "eclib/pnet.h"

// Marks everything the first output and the assertions depend on and names
// the nodes that the ta file declares. Ends the process (exit code 1) on a
// program that has no ta form: no node, a non-Boolean first output, a marked
// operator, constant or type without ta counterpart, or a name that cannot be
// written in ta.
void mark_net(PNetInterface* net);
// Marks e and, unless already marked, its operands.
void rec_marquage(Exp* e);

// Writes e in ta syntax; a registered local prints as its name unless
// definition is set.
void print_exp(Exp* e, bool definition);
// "(" operand i " or " ... operand j ")", nested to the right.
void print_or_chain(Exp* e, int i, int j);
// At most one of the operands i..j holds, with and, or and not only.
void print_diese(Exp* e, int i, int j);
// "name = definition;" of a local.
void print_definition(Exp* e);
// "name' =next value;" of a flag or a memory.
void print_transition(Exp* e);

// Writes "NODE.ta" for the marked program. "can't open file '%s'\n" or
// "can't write file '%s'\n" and exit code 1 when it cannot be written; an
// earlier file of that name is then left as it was.
void write_ta(PNetInterface* net);

// The text of the ta file for the marked program, as write_ta writes it.
std::string ta_text(PNetInterface* net);

// Whether text can be written as a ta identifier that is not a keyword.
bool is_ta_identifier(const std::string& text);
bool is_ta_keyword(const std::string& text);

#endif
