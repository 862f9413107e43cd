/*
 * Checks a text made of state, input, local, definition, transition, continuous, initial,
 * assertion and invariant sections, and returns either an empty string or the first error as "line
 * N: message". tokenise turns the text into tokens ending with END. One Checker then parses those
 * tokens by recursive descent into Expr trees, recording declarations, definitions and transitions
 * as it goes. After the whole text has parsed, check_definitions orders the local definitions by
 * dependency and types them, and then the transitions, initial condition, assertion and invariant
 * are typed. Every lexical, syntactic or semantic failure is thrown as an Error and turned into
 * the message by ta_check.
 */
#include "tests/translator/ta_check.h"

#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// Token kinds that precedence, keywords and the parser switch on; END is always the last token of
// a tokenised text.
enum Tok {
  END,
  LPAR,
  RPAR,
  COMMA,
  SEMI,
  PRIME,
  COLON,
  TRUE,
  FALSE,
  NOT,
  OR,
  AND,
  NEQ,
  EQ,
  DIESE,
  IMPL,
  TIMES,
  SLASH,
  PLUS,
  MINUS,
  GE,
  LE,
  GT,
  LT,
  IF,
  THEN,
  ELSE,
  INVARIANT,
  DERIVATIVE,
  URGENT,
  INITIAL,
  ASSERTION,
  INPUT,
  LOCAL,
  STATE,
  TRANSITION,
  DEFINITION,
  CONTINUOUS,
  INT,
  IDENT
};

// Matched case-sensitively. "xor" and "eq" map onto the kinds of "<>" and "=", so both spellings
// parse and type alike; any other word becomes an IDENT.
const std::map<std::string, Tok> keywords = {{"true", TRUE},
                                             {"false", FALSE},
                                             {"not", NOT},
                                             {"or", OR},
                                             {"and", AND},
                                             {"xor", NEQ},
                                             {"eq", EQ},
                                             {"if", IF},
                                             {"then", THEN},
                                             {"else", ELSE},
                                             {"invariant", INVARIANT},
                                             {"derivative", DERIVATIVE},
                                             {"urgent", URGENT},
                                             {"initial", INITIAL},
                                             {"assertion", ASSERTION},
                                             {"input", INPUT},
                                             {"local", LOCAL},
                                             {"state", STATE},
                                             {"transition", TRANSITION},
                                             {"definition", DEFINITION},
                                             {"continuous", CONTINUOUS}};

// The largest value an integer token holds.
const long max_int_literal = (1L << 30) - 1;

// value is set only for INT tokens; line is the 1-based line where the token starts.
struct Token {
  Tok kind;
  std::string text;
  long value;
  int line;
};

// Thrown by the tokeniser and by every check, and caught only in ta_check, so the first problem
// found ends the run.
struct Error {
  int line;
  std::string message;
};

bool alnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool alpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Whitespace is only space, tab and newline. Any other unknown character, a carriage return
// included, throws a lexical error that gives its 0-based offset in the whole text, e.g.
// "character 4-5". Two-character operators are tested before their one-character prefixes, so ">="
// never splits into GT and EQ.
std::vector<Token> tokenise(const std::string& s) {
  std::vector<Token> out;
  size_t i = 0;
  int line = 1;
  auto add = [&](Tok k, size_t len) {
    out.push_back({k, s.substr(i, len), 0, line});
    i += len;
  };
  while (true) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n')) {
      if (s[i] == '\n') ++line;
      ++i;
    }
    if (i >= s.size()) {
      out.push_back({END, "", 0, line});
      return out;
    }
    char c = s[i];
    char d = i + 1 < s.size() ? s[i + 1] : '\0';
    // An identifier is a letter followed by letters and digits, with single underscores allowed
    // between them. "a_b1" is one word, while in "a__b" or "a_" the word stops before the first
    // underscore, which then throws a lexical error.
    if (alpha(c)) {
      size_t j = i;
      while (j < s.size() && alnum(s[j])) ++j;
      while (j + 1 < s.size() && s[j] == '_' && alnum(s[j + 1])) {
        ++j;
        while (j < s.size() && alnum(s[j])) ++j;
      }
      std::string word = s.substr(i, j - i);
      auto k = keywords.find(word);
      add(k == keywords.end() ? IDENT : k->second, j - i);
    } else if (digit(c)) {
      size_t j = i;
      long v = 0;
      while (j < s.size() && digit(s[j])) {
        // Accumulation stops once v passes the limit, so v stays below ten times the limit plus 10
        // and cannot overflow a long, however many digits follow.
        if (v <= max_int_literal) v = v * 10 + (s[j] - '0');
        ++j;
      }
      // The limit is 2^30 - 1 = 1073741823, which is accepted; 1073741824 throws.
      if (v > max_int_literal) throw Error{line, "integer literal " + s.substr(i, j - i) + " too large"};
      add(INT, j - i);
      out.back().value = v;
    } else if (c == '=' && d == '>')
      add(IMPL, 2);
    else if (c == '>' && d == '=')
      add(GE, 2);
    else if (c == '<' && d == '=')
      add(LE, 2);
    else if (c == '<' && d == '>')
      add(NEQ, 2);
    else if (c == '(')
      add(LPAR, 1);
    else if (c == ')')
      add(RPAR, 1);
    else if (c == ',')
      add(COMMA, 1);
    else if (c == ';')
      add(SEMI, 1);
    else if (c == '\'')
      add(PRIME, 1);
    else if (c == ':')
      add(COLON, 1);
    else if (c == '#')
      add(DIESE, 1);
    else if (c == '=')
      add(EQ, 1);
    else if (c == '*')
      add(TIMES, 1);
    else if (c == '/')
      add(SLASH, 1);
    else if (c == '+')
      add(PLUS, 1);
    else if (c == '-')
      add(MINUS, 1);
    else if (c == '>')
      add(GT, 1);
    else if (c == '<')
      add(LT, 1);
    else
      throw Error{line, "lexical error at character " + std::to_string(i) + "-" + std::to_string(i + 1)};
  }
}

// Parse tree node. sub holds one operand for UNARY, two for BINARY, the condition, then and else
// parts for COND, and one or more arguments for DIESE_OP. A NUM keeps no value, since the checks
// only look at an expression's shape.
struct Expr {
  enum Kind { BOOL, NUM, VAR, UNARY, BINARY, COND, DIESE_OP } kind;
  Tok op = END;  // UNARY: NOT or MINUS; BINARY: the operator token
  bool bval = false;
  std::string name;
  std::vector<std::unique_ptr<Expr>> sub;
  int line = 0;
};
using ExprPtr = std::unique_ptr<Expr>;

// Binding strength of a binary operator token; 0 for other tokens.
int precedence(Tok t) {
  // Higher numbers bind tighter. expr makes IMPL, the loosest, right-associative and the rest
  // left-associative, and it stops comparisons at 6 from chaining.
  switch (t) {
    case IMPL:
      return 2;
    case OR:
      return 3;
    case AND:
      return 4;
    case EQ:
    case NEQ:
    case GE:
    case GT:
    case LE:
    case LT:
      return 6;
    case PLUS:
    case MINUS:
      return 7;
    case TIMES:
    case SLASH:
      return 9;
    default:
      return 0;
  }
}

struct Decl {
  std::string section;  // "state", "input" or "local"
  std::string type;     // "bool", "int", "real" or "clock"
  int line;
};

// Construct it with the tokens and call program once; program parses and checks everything or
// throws.
class Checker {
 public:
  explicit Checker(std::vector<Token> toks) : toks_(std::move(toks)) {}

  // Sections come in this fixed order. State, input, local, definition, continuous and assertion
  // may be left out; transition, initial and invariant must be present.
  void program() {
    if (accept(STATE)) declarations("state");
    if (accept(INPUT)) declarations("input");
    if (accept(LOCAL)) declarations("local");
    // Definitions are only recorded here and their bodies are checked later, so a definition may
    // use a local defined further down.
    if (accept(DEFINITION)) {
      do {
        int line = peek().line;
        std::string x = ident();
        expect(EQ, "=");
        ExprPtr e = expr(1);
        expect(SEMI, ";");
        define(x, std::move(e), line);
      } while (peek().kind == IDENT);
    }
    expect(TRANSITION, "transition");
    do {
      int line = peek().line;
      std::string x = ident();
      expect(PRIME, "'");
      expect(EQ, "=");
      ExprPtr e = expr(1);
      expect(SEMI, ";");
      transitions_.push_back({x, std::move(e), line});
    } while (peek().kind == IDENT);
    // The three continuous expressions are parsed but never typed; the section's presence only
    // waives the rule that every state variable needs a transition.
    if (accept(CONTINUOUS)) {
      expect(INVARIANT, "invariant");
      expr(1);
      expect(SEMI, ";");
      expect(DERIVATIVE, "derivative");
      expr(1);
      expect(SEMI, ";");
      expect(URGENT, "urgent");
      expr(1);
      expect(SEMI, ";");
      continuous_ = true;
    }
    expect(INITIAL, "initial");
    ExprPtr initial = expr(1);
    expect(SEMI, ";");
    ExprPtr assertion;
    if (accept(ASSERTION)) {
      assertion = expr(1);
      expect(SEMI, ";");
    }
    expect(INVARIANT, "invariant");
    ExprPtr invariant = expr(1);
    expect(SEMI, ";");
    // Any token left after the invariant is a syntax error.
    expect(END, "end of file");

    // Definitions go first because typing them marks locals as defined, and variable() rejects a
    // local until then.
    check_definitions();
    std::set<std::string> assigned;
    for (auto& t : transitions_) {
      auto d = decls_.find(t.name);
      if (d == decls_.end() || d->second.section != "state")
        throw Error{t.line, t.name + " is not declared as a state variable"};
      // insert yields false for a name already seen, so a second transition of x fails at its own
      // line.
      if (!assigned.insert(t.name).second) throw Error{t.line, t.name + " has two transitions"};
      if (d->second.type == "bool")
        boolean(*t.value);
      else
        numeric(*t.value);
    }
    // decls_ is ordered by name, so when several state variables have no transition the
    // alphabetically first is reported.
    for (auto& [name, d] : decls_)
      if (d.section == "state" && !assigned.count(name) && !continuous_)
        throw Error{d.line, name + " has no transition"};
    boolean(*initial);
    if (assertion) boolean(*assertion);
    boolean(*invariant);
  }

 private:
  struct Equation {
    std::string name;
    ExprPtr value;
    int line;
  };

  std::vector<Token> toks_;
  // Index of the next token. Only the final expect(END) moves past END, so peek never reads beyond
  // the vector.
  size_t pos_ = 0;
  std::map<std::string, Decl> decls_;
  std::map<std::string, Equation> definitions_;
  std::vector<Equation> transitions_;
  bool continuous_ = false;

  const Token& peek() const { return toks_[pos_]; }
  bool accept(Tok k) {
    if (peek().kind != k) return false;
    ++pos_;
    return true;
  }
  [[noreturn]] void syntax_error() const {
    const Token& t = peek();
    throw Error{t.line, "syntax error at " + (t.kind == END ? std::string("end of file") : "\"" + t.text + "\"")};
  }
  void expect(Tok k, const char*) {
    if (!accept(k)) syntax_error();
  }
  std::string ident() {
    if (peek().kind != IDENT) syntax_error();
    return toks_[pos_++].text;
  }

  // Reads groups like "a, b : int;" while the next token is an identifier. The type is read as an
  // identifier and must be bool, int, real or clock, with clock allowed only for state. A name
  // declared twice is rejected, even across sections.
  void declarations(const std::string& section) {
    do {
      int line = peek().line;
      std::vector<std::string> names{ident()};
      while (accept(COMMA)) names.push_back(ident());
      expect(COLON, ":");
      std::string type = ident();
      expect(SEMI, ";");
      if (type != "bool" && type != "int" && type != "real" && type != "clock")
        throw Error{line, type + ": unknown type"};
      if (type == "clock" && section == "input") throw Error{line, "inputs cannot be of a clock type"};
      if (type == "clock" && section == "local") throw Error{line, "locals cannot be of a clock type"};
      for (auto& n : names)
        if (!decls_.insert({n, {section, type, line}}).second) throw Error{line, n + ": multiple declared identifier"};
    } while (peek().kind == IDENT);
  }

  void define(const std::string& x, ExprPtr e, int line) {
    auto d = decls_.find(x);
    if (d == decls_.end() || d->second.section != "local")
      throw Error{line, x + " is not declared as a local variable"};
    if (definitions_.count(x)) throw Error{line, x + "is already defined !"};
    definitions_[x] = {x, std::move(e), line};
  }

  // Precedence climbing over the binary operators, with yacc's reading of the
  // prefix operators: "not" takes an operand made of levels 6 to 9, prefix
  // "-" one of level 9, and an else-branch extends as far as possible.
  ExprPtr expr(int min) {
    ExprPtr left = prefix();
    while (true) {
      Tok op = peek().kind;
      int p = precedence(op);
      // Stops at a token that is not a binary operator, or at one weaker than the caller allows.
      if (p == 0 || p < min) return left;
      int line = peek().line;
      ++pos_;
      // The right operand of IMPL starts again at 2, so "a => b => c" is a => (b => c). Other
      // operators ask for a stronger operator on the right, so "a - b - c" is (a - b) - c.
      ExprPtr right = expr(p == 2 ? p : p + 1);
      auto e = std::make_unique<Expr>();
      e->kind = Expr::BINARY;
      e->op = op;
      e->line = line;
      e->sub.push_back(std::move(left));
      e->sub.push_back(std::move(right));
      left = std::move(e);
      // Once a = b is built, a following =, <>, >=, >, <= or < is a syntax error, so "a = b = c"
      // fails.
      if (p == 6 && precedence(peek().kind) == 6) syntax_error();
    }
  }

  // Parses an atom or a prefix form; parentheses return the inner tree without a node of their
  // own.
  ExprPtr prefix() {
    auto e = std::make_unique<Expr>();
    const Token& t = peek();
    e->line = t.line;
    switch (t.kind) {
      case TRUE:
      case FALSE:
        e->kind = Expr::BOOL;
        e->bval = t.kind == TRUE;
        ++pos_;
        return e;
      case INT:
        e->kind = Expr::NUM;
        ++pos_;
        return e;
      case IDENT:
        e->kind = Expr::VAR;
        e->name = t.text;
        ++pos_;
        return e;
      case NOT:
      case MINUS:
        e->kind = Expr::UNARY;
        e->op = t.kind;
        ++pos_;
        // With min 6, "not a = b" reads not (a = b), but "not a and b" reads (not a) and b. With
        // min 9, "-a * b" reads -(a * b) and "-a + b" reads (-a) + b.
        e->sub.push_back(expr(e->op == NOT ? 6 : 9));
        return e;
      case IF:
        e->kind = Expr::COND;
        ++pos_;
        e->sub.push_back(expr(1));
        expect(THEN, "then");
        e->sub.push_back(expr(1));
        expect(ELSE, "else");
        // The else part is a full expression, so "if c then a else b or d" has b or d as its else
        // part.
        e->sub.push_back(expr(1));
        return e;
      case DIESE:
        e->kind = Expr::DIESE_OP;
        ++pos_;
        expect(LPAR, "(");
        e->sub.push_back(expr(1));
        while (accept(COMMA)) e->sub.push_back(expr(1));
        expect(RPAR, ")");
        return e;
      case LPAR: {
        ++pos_;
        ExprPtr inner = expr(1);
        expect(RPAR, ")");
        return inner;
      }
      default:
        syntax_error();
    }
  }

  // Every local used in a definition has one, and the definitions have no
  // cycle; then each body is typed after the locals it uses.
  void check_definitions() {
    std::map<std::string, int> state;  // 1 = being checked, 2 = done
    // Depth-first walk that finishes each used local before typing the body that uses it, so
    // variable() already finds that local in defined_.
    std::function<void(const std::string&)> visit = [&](const std::string& x) {
      int& s = state[x];
      if (s == 2) return;
      // Meeting a local still being checked means a cycle, and this includes a local defined in
      // terms of itself; the error carries that local's line.
      if (s == 1) throw Error{definitions_[x].line, "substitution: tri_declarations: graph contains cycles !"};
      s = 1;
      std::vector<std::string> used;
      locals_used(*definitions_[x].value, used);
      for (auto& y : used) {
        // A used local with no definition is reported at the line of the definition that uses it.
        if (!definitions_.count(y)) throw Error{definitions_[x].line, "local " + y + " has no definition"};
        visit(y);
      }
      const Expr& body = *definitions_[x].value;
      if (decls_[x].type == "bool")
        boolean(body);
      else
        numeric(body);
      defined_.insert(x);
      s = 2;
    };
    for (auto& [name, eq] : definitions_) visit(name);
  }

  // Collects every declared local named anywhere in e, duplicates included; visit treats a repeat
  // as already done.
  void locals_used(const Expr& e, std::vector<std::string>& out) {
    if (e.kind == Expr::VAR) {
      auto d = decls_.find(e.name);
      if (d != decls_.end() && d->second.section == "local") out.push_back(e.name);
    }
    for (auto& s : e.sub) locals_used(*s, out);
  }

  std::set<std::string> defined_;

  // The type of a usable identifier: declared, and defined when it is a local.
  const Decl* variable(const std::string& x) {
    auto d = decls_.find(x);
    if (d == decls_.end()) return nullptr;
    if (d->second.section == "local" && !defined_.count(x)) return nullptr;
    return &d->second;
  }

  // Decides from the left operand's shape alone whether = and <> compare numbers: a number, a
  // negation, arithmetic, a defined non-bool variable, or an if whose then part is one of these.
  // Otherwise, including an unknown or not yet defined name, both sides are typed as booleans.
  bool counts_as_numeric(const Expr& e) {
    switch (e.kind) {
      case Expr::NUM:
        return true;
      case Expr::UNARY:
        return e.op == MINUS;
      case Expr::BINARY:
        return e.op == PLUS || e.op == MINUS || e.op == TIMES || e.op == SLASH;
      case Expr::VAR: {
        const Decl* d = variable(e.name);
        return d && d->type != "bool";
      }
      case Expr::COND:
        return counts_as_numeric(*e.sub[1]);
      default:
        return false;
    }
  }

  // Throws at the first offending node; a number, a negation or an arithmetic operator falls
  // through to "boolean expression expected".
  void boolean(const Expr& e) {
    switch (e.kind) {
      case Expr::BOOL:
        return;
      case Expr::VAR: {
        const Decl* d = variable(e.name);
        if (!d || d->type != "bool")
          throw Error{e.line, e.name +
                                  ": referenced variable undeclared or not yet defined or "
                                  "used in a bad typed context"};
        return;
      }
      case Expr::UNARY:
        if (e.op != NOT) break;
        boolean(*e.sub[0]);
        return;
      case Expr::BINARY:
        switch (e.op) {
          case OR:
          case AND:
          case IMPL:
            boolean(*e.sub[0]);
            boolean(*e.sub[1]);
            return;
          case EQ:
          case NEQ:
            if (counts_as_numeric(*e.sub[0])) {
              numeric(*e.sub[0]);
              numeric(*e.sub[1]);
            } else {
              boolean(*e.sub[0]);
              boolean(*e.sub[1]);
            }
            return;
          case GE:
          case GT:
          case LE:
          case LT:
            numeric(*e.sub[0]);
            numeric(*e.sub[1]);
            return;
          default:
            break;
        }
        break;
      // All three parts of a boolean if, the condition included, must be boolean.
      case Expr::COND:
        for (auto& s : e.sub) boolean(*s);
        return;
      case Expr::DIESE_OP:
        for (auto& s : e.sub) boolean(*s);
        return;
      case Expr::NUM:
        break;
    }
    throw Error{e.line, "boolean expression expected"};
  }

  // Only literals combined with -, + and * count: "2 * (3 - 1)" is constant, while "4 / 2" and any
  // variable are not.
  static bool constant(const Expr& e) {
    switch (e.kind) {
      case Expr::NUM:
        return true;
      case Expr::UNARY:
        return e.op == MINUS && constant(*e.sub[0]);
      case Expr::BINARY:
        return (e.op == PLUS || e.op == MINUS || e.op == TIMES) && constant(*e.sub[0]) && constant(*e.sub[1]);
      default:
        return false;
    }
  }

  // Accepts linear expressions and makes no distinction between int, real and clock. "2 * x" and
  // "x / 2" pass, while "x * y" and "2 / x" throw "numeric constant expression expected". Other
  // forms, such as true, not or a comparison, throw "guarded linear expression expected".
  void numeric(const Expr& e) {
    switch (e.kind) {
      case Expr::NUM:
        return;
      case Expr::VAR: {
        const Decl* d = variable(e.name);
        if (!d || d->type == "bool")
          throw Error{e.line, e.name +
                                  ": referenced variable undeclared or not yet defined or "
                                  "of bad type"};
        return;
      }
      case Expr::UNARY:
        if (e.op != MINUS) break;
        numeric(*e.sub[0]);
        return;
      case Expr::BINARY:
        switch (e.op) {
          case PLUS:
          case MINUS:
            numeric(*e.sub[0]);
            numeric(*e.sub[1]);
            return;
          case TIMES:
            if (constant(*e.sub[0]))
              numeric(*e.sub[1]);
            else if (constant(*e.sub[1]))
              numeric(*e.sub[0]);
            else
              throw Error{e.line, "numeric constant expression expected"};
            return;
          case SLASH:
            if (!constant(*e.sub[1])) throw Error{e.line, "numeric constant expression expected"};
            numeric(*e.sub[0]);
            return;
          default:
            break;
        }
        break;
      case Expr::COND:
        boolean(*e.sub[0]);
        numeric(*e.sub[1]);
        numeric(*e.sub[2]);
        return;
      default:
        break;
    }
    throw Error{e.line, "guarded linear expression expected"};
  }
};

}  // namespace

std::string ta_check(const std::string& text) {
  try {
    Checker c(tokenise(text));
    c.program();
    return "";
  } catch (const Error& e) {
    return "line " + std::to_string(e.line) + ": " + e.message;
  }
}
