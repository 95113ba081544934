// A clang pass plugin that makes a program report where it is, step by step,
// and what its variables hold there. In each function of a program's
// main.cpp (one the programmer wrote: not one the compiler made) it puts
//
//   trace_enter(function, locals, globals)  where the function starts,
//   trace_line(line, locals)                before the first instruction of each line,
//   trace_leave(line, locals)               where it returns: at main's `return`,
//                                            or its closing brace where it falls off.
//
// `locals` is a table of the addresses of the function's variables, one
// slot a variable, made on its stack where it starts: a variable's slot holds
// its address while it is in scope (from its declaration to its block's end)
// and null otherwise. `globals` is the program's table of its program-wide
// variables' addresses, `static` ones too. The calls go to another unit
// (trace/step.cpp), so the optimiser sees neither into them nor past them:
// every call stays, in order, and as the tables hand every variable's
// address to them, every variable is in memory, up to date, at each call, as
// a sanitizer's variables are.
//
// The program's main returns what it returns, and 0 where it falls off its
// end, as a process's main does, also where it is an ordinary function
// (the programs' multi-call module, cmake/multicall.cmake).
//
// It also writes, as JSON, what the runtime needs to show a step: for each
// program (named by the folder of its main.cpp), the lines it traces, its
// functions and their variables, and its program-wide variables, each
// variable with its C++ type and the rows it is shown in (a scalar one
// row; an array or a struct a row an element; a std::string one row of
// text), from the debug information, which the unit is compiled with (-g).
//
//   clang++ -g -fplugin=line_trace.so -fpass-plugin=line_trace.so -mllvm -line-trace-output=<file.json> ...
//
// A program with no line to trace, or a variable the trace cannot show,
// stops the compiler with a message that names its line and why. So does
// code the plugin would break: it checks what it made with LLVM's verifier.
#include "llvm/ADT/SmallString.h"
#include "llvm/Analysis/ValueTracking.h"
#include "llvm/IR/DebugInfoMetadata.h"
#include "llvm/IR/IRBuilder.h"
#include "llvm/IR/InstIterator.h"
#include "llvm/IR/IntrinsicInst.h"
#include "llvm/IR/Module.h"
#include "llvm/IR/PassManager.h"
#include "llvm/IR/Verifier.h"
#include "llvm/Passes/PassBuilder.h"
#include "llvm/Passes/PassPlugin.h"
#include "llvm/Support/CommandLine.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/JSON.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/raw_ostream.h"

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace llvm;

static cl::opt<std::string> output("line-trace-output", cl::desc("Where the line trace writes its JSON"),
                                   cl::value_desc("file"));

namespace {

// The program a source file belongs to: "sidekind" for .../sidekind/main.cpp;
// empty for any other file (headers, the unit that includes the programs).
std::string programOf(const DIFile *file)
{
    if (!file || sys::path::filename(file->getFilename()) != "main.cpp")
        return "";
    SmallString<128> path(file->getDirectory());
    sys::path::append(path, file->getFilename());
    return sys::path::filename(sys::path::parent_path(path)).str();
}

// A variable is shown in rows: a scalar in one, an array or a struct in one
// an element ("a[2]", "p.x"), a std::string in one, as its text.
constexpr size_t MAX_ROWS = 100; // of one variable; then one row says how many more there are

struct Row {
    std::string name, kind; // kind: "signed", "unsigned", "float", "bool", "char", "string", "more"
    uint64_t offset, bits;  // in bytes from the variable's address; the scalar's width
};

struct Variable {
    std::string name, type;
    unsigned line;
    bool indirect; // a reference: the address holds the address of what it refers to
    std::vector<Row> rows;
};

struct Traced {
    int id;
    std::string name;
    bool main;
    unsigned line;
    std::vector<Variable> variables;
};

struct Program {
    std::set<unsigned> lines;
    std::vector<Traced> functions;
    std::vector<Variable> globals;
    std::vector<GlobalVariable *> globalAddresses;
    GlobalVariable *globalTable = nullptr;
};

// The line an instruction belongs to, or 0 for one that does no work of its
// own: the line a block ends on is not run by jumping out of it.
unsigned lineOf(const Instruction &instruction)
{
    if (isa<PHINode>(instruction) || isa<AllocaInst>(instruction) || isa<DbgInfoIntrinsic>(instruction) ||
        isa<UnreachableInst>(instruction) || instruction.isEHPad())
        return 0;
    // A return of a value not kept before (`return 4;`, `return n;`) is a
    // line of its own; one that loads the kept value, or none, is at the
    // closing brace, which is no line run.
    if (auto *ret = dyn_cast<ReturnInst>(&instruction)) {
        auto *load = dyn_cast_or_null<LoadInst>(ret->getReturnValue());
        if (!ret->getReturnValue() || (load && isa<AllocaInst>(load->getPointerOperand())))
            return 0;
    }
    if (auto *branch = dyn_cast<BranchInst>(&instruction); branch && branch->isUnconditional())
        return 0;
    if (auto *intrinsic = dyn_cast<IntrinsicInst>(&instruction); intrinsic && intrinsic->isLifetimeStartOrEnd())
        return 0;
    if (isa<BitCastInst>(instruction))
        return 0; // the same address, of another type: no work (as where a variable's scope ends)
    // The value a function returns, kept where every `return` stores it:
    // loaded where it returns, at its closing brace, which is no line run.
    if (isa<LoadInst>(instruction) && isa<AllocaInst>(cast<LoadInst>(instruction).getPointerOperand()) &&
        !instruction.user_empty() &&
        all_of(instruction.users(), [](const User *user) { return isa<ReturnInst>(user); }))
        return 0;
    const DebugLoc &location = instruction.getDebugLoc();
    return location ? location.getLine() : 0;
}

// The line a block goes on from: the one all the blocks that jump to it end
// on (the parts of one condition, as a && b), or 0.
unsigned lineEntered(const BasicBlock &block)
{
    unsigned line = 0;
    for (const BasicBlock *from : predecessors(&block)) {
        const DebugLoc &location = from->getTerminator()->getDebugLoc();
        unsigned end = location ? location.getLine() : 0;
        if (end == 0 || (line != 0 && end != line))
            return 0;
        line = end;
    }
    return line;
}

// A type without its typedefs, const and volatile; `name` gets the first
// name met, a typedef's (`real`) before its type's (`float`).
const DIType *bare(const DIType *type, std::string &name)
{
    while (auto *derived = dyn_cast_or_null<DIDerivedType>(type)) {
        unsigned tag = derived->getTag();
        if (tag != dwarf::DW_TAG_typedef && tag != dwarf::DW_TAG_const_type && tag != dwarf::DW_TAG_volatile_type)
            break;
        if (tag == dwarf::DW_TAG_typedef && name.empty())
            name = derived->getName().str();
        type = derived->getBaseType();
    }
    return type;
}

bool isString(const DICompositeType *type)
{
    return type->getName().startswith("basic_string<char, std::") &&
           type->getIdentifier().contains("basic_stringIcNS_11char_traitsIcEENS_9allocatorIcEE");
}

// Adds to `rows` the rows of a value of `type`, `offset` bytes into its
// variable, named `name`; `typeName` gets the type's C++ name. Returns why
// it cannot be shown, or "".
std::string flatten(const DIType *type, const std::string &name, uint64_t offset, std::vector<Row> &rows,
                    std::string &typeName)
{
    type = bare(type, typeName);
    if (!type)
        return "of no type";
    if (auto *basic = dyn_cast<DIBasicType>(type)) {
        if (typeName.empty())
            typeName = basic->getName().str();
        uint64_t bits = basic->getSizeInBits();
        std::string kind;
        switch (basic->getEncoding()) {
        case dwarf::DW_ATE_float:
            kind = bits == 32 || bits == 64 || bits == 128 ? "float" : "";
            break;
        case dwarf::DW_ATE_signed_char:
        case dwarf::DW_ATE_unsigned_char:
            kind = bits == 8 ? "char" : "";
            break;
        case dwarf::DW_ATE_signed:
            kind = "signed";
            break;
        case dwarf::DW_ATE_unsigned:
            kind = "unsigned";
            break;
        case dwarf::DW_ATE_boolean:
            kind = "bool";
            break;
        }
        if (kind.empty() || bits == 0 || bits > 128 || bits % 8 != 0)
            return "of the type " + typeName + ", which the trace cannot show";
        if (rows.size() < MAX_ROWS)
            rows.push_back({name, kind, offset, bits});
        else if (rows.size() == MAX_ROWS)
            rows.push_back({name, "more", 0, 0});
        return "";
    }
    auto *composite = dyn_cast<DICompositeType>(type);
    if (composite && composite->getTag() == dwarf::DW_TAG_enumeration_type) {
        if (typeName.empty())
            typeName = composite->getName().str();
        const DIType *base = composite->getBaseType();
        std::string ignored;
        return base ? flatten(base, name, offset, rows, ignored) : "an enum of no known type";
    }
    if (!composite || composite->isForwardDecl())
        return "a pointer or a type the trace cannot show";
    switch (composite->getTag()) {
    case dwarf::DW_TAG_array_type: {
        std::string element;
        std::vector<uint64_t> counts;
        for (const DINode *node : composite->getElements()) {
            auto *range = dyn_cast<DISubrange>(node);
            auto *count = range ? range->getCount().dyn_cast<ConstantInt *>() : nullptr;
            if (!count || count->isNegative())
                return "an array of no fixed size";
            counts.push_back(count->getZExtValue());
        }
        const DIType *base = bare(composite->getBaseType(), element);
        if (!base)
            return "an array of no known type";
        uint64_t size = base->getSizeInBits() / 8;
        uint64_t total = 1;
        for (uint64_t count : counts)
            total *= count;
        // Each element, by its indexes: a[0][0], a[0][1], ...
        for (uint64_t i = 0; i < total && rows.size() <= MAX_ROWS; i++) {
            std::string indexes;
            for (uint64_t rest = i, d = counts.size(); d-- > 0; rest /= counts[d])
                indexes.insert(0, "[" + std::to_string(rest % counts[d]) + "]");
            std::string ignored = element;
            if (std::string why = flatten(base, name + indexes, offset + i * size, rows, ignored); !why.empty())
                return why;
            if (i == 0)
                element = ignored;
        }
        if (typeName.empty()) {
            typeName = element;
            for (uint64_t count : counts)
                typeName += "[" + std::to_string(count) + "]";
        }
        return "";
    }
    case dwarf::DW_TAG_structure_type:
    case dwarf::DW_TAG_class_type: {
        if (isString(composite)) {
            if (typeName.empty() || typeName == "string")
                typeName = "std::string";
            if (rows.size() <= MAX_ROWS)
                rows.push_back({name, "string", offset, 0});
            return "";
        }
        if (typeName.empty())
            typeName = composite->getName().str();
        for (const DINode *node : composite->getElements()) {
            auto *member = dyn_cast<DIDerivedType>(node);
            if (!member || member->isStaticMember() ||
                (member->getTag() != dwarf::DW_TAG_member && member->getTag() != dwarf::DW_TAG_inheritance))
                continue; // its functions, its types, its static members
            if (member->getTag() == dwarf::DW_TAG_inheritance)
                return "of a class derived from another, which the trace cannot show";
            if (member->isBitField() || member->getOffsetInBits() % 8 != 0)
                return "a struct with a bit-field, which the trace cannot show";
            std::string ignored;
            if (std::string why = flatten(member->getBaseType(), name + "." + member->getName().str(),
                                          offset + member->getOffsetInBits() / 8, rows, ignored);
                !why.empty())
                return why;
        }
        return "";
    }
    default:
        return "of a type the trace cannot show";
    }
}

// A variable as the runtime shows it, or why it cannot.
std::string describe(const DIVariable *variable, Variable &shown)
{
    shown = {variable->getName().str(), "", variable->getLine(), false, {}};
    const DIType *type = variable->getType();
    std::string ignored;
    if (auto *derived = dyn_cast_or_null<DIDerivedType>(bare(type, ignored));
        derived && (derived->getTag() == dwarf::DW_TAG_reference_type ||
                    derived->getTag() == dwarf::DW_TAG_rvalue_reference_type)) {
        shown.indirect = true;
        std::string why = flatten(derived->getBaseType(), shown.name, 0, shown.rows, shown.type);
        shown.type += "&";
        return why;
    }
    return flatten(type, shown.name, 0, shown.rows, shown.type);
}

// Sets `builder` to add before `before`, what has no line of its own.
void quietAt(IRBuilder<> &builder, Instruction *before)
{
    builder.SetInsertPoint(before);
    builder.SetCurrentDebugLocation(DebugLoc());
}

// Why a variable of `program` cannot be shown, as the build says it.
std::string refused(const std::string &program, const DIVariable *variable, const std::string &why)
{
    return program + "/main.cpp:" + std::to_string(variable->getLine()) + ": the variable " +
           variable->getName().str() + " is " + why;
}

// The earliest instruction before `from` that only `quiet` ones separate
// from it, or `from`.
template <class Quiet> Instruction *afterQuiet(Instruction *from, Quiet quiet)
{
    while (from->getPrevNode() && quiet(from->getPrevNode()))
        from = from->getPrevNode();
    return from;
}

// The name a function is shown by: "twice", "point::length".
std::string functionName(const DISubprogram *subprogram)
{
    std::string name = subprogram->getName().str();
    if (auto *type = dyn_cast_or_null<DICompositeType>(subprogram->getScope()))
        name = type->getName().str() + "::" + name;
    return name;
}

json::Array rowsJSON(const Variable &variable)
{
    json::Array rows;
    for (const Row &row : variable.rows)
        rows.push_back(json::Object{{"name", row.name},
                                    {"kind", row.kind},
                                    {"offset", static_cast<int64_t>(row.offset)},
                                    {"bits", static_cast<int64_t>(row.bits)}});
    return rows;
}

json::Array variablesJSON(const std::vector<Variable> &variables)
{
    json::Array all;
    for (const Variable &variable : variables) {
        json::Object shown{{"name", variable.name},
                           {"type", variable.type},
                           {"line", static_cast<int64_t>(variable.line)},
                           {"rows", rowsJSON(variable)}};
        if (variable.indirect)
            shown["indirect"] = true;
        all.push_back(std::move(shown));
    }
    return all;
}

class LineTrace : public PassInfoMixin<LineTrace> {
    LLVMContext *context = nullptr;
    PointerType *pointer = nullptr;
    FunctionCallee enter, line, leave;
    std::string error;

    // Instruments one function; sets `error` where it cannot.
    void instrument(Function &function, Program &program, Traced &traced, const std::string &name)
    {
        BasicBlock &entry = function.getEntryBlock();
        Instruction *start = &*entry.getFirstInsertionPt();
        while (isa<AllocaInst>(start))
            start = start->getNextNode();

        // Where each line starts, found before anything is added: never
        // before a block's PHIs or where an exception lands.
        std::vector<std::pair<Instruction *, unsigned>> starts;
        std::vector<ReturnInst *> returns;
        for (BasicBlock &block : function) {
            auto first = block.getFirstInsertionPt();
            if (block.isEHPad() || first == block.end()) {
                // Where an exception lands: what it does there is the
                // compiler's, before the catch that follows.
                if (auto *ret = dyn_cast<ReturnInst>(block.getTerminator()))
                    returns.push_back(ret);
                continue;
            }
            unsigned current = lineEntered(block);
            bool reached = false;
            for (Instruction &instruction : block) {
                reached = reached || &instruction == &*first;
                unsigned at = lineOf(instruction);
                if (at == 0 || at == current)
                    continue;
                // A variable declared on the line begins its scope after it
                // starts: so a step on a line sees the variables it declares
                // not yet (while `long long result = factorial(n);` calls).
                Instruction *before = afterQuiet(reached ? &instruction : &*first, [at](Instruction *previous) {
                    auto *intrinsic = dyn_cast<IntrinsicInst>(previous);
                    return (isa<BitCastInst>(previous) || isa<DbgInfoIntrinsic>(previous) ||
                            (intrinsic && intrinsic->isLifetimeStartOrEnd())) &&
                           previous->getDebugLoc() && previous->getDebugLoc().getLine() == at;
                });
                starts.emplace_back(before, current = at);
            }
            if (auto *ret = dyn_cast<ReturnInst>(block.getTerminator()))
                returns.push_back(ret);
        }

        // The variables, in the order they are declared, and where each lives.
        std::vector<std::pair<Value *, const DILocalVariable *>> declared;
        for (Instruction &instruction : instructions(function))
            if (auto *declare = dyn_cast<DbgDeclareInst>(&instruction)) {
                const DILocalVariable *variable = declare->getVariable();
                Value *address = declare->getAddress();
                if (!address || variable->isArtificial() || programOf(variable->getFile()) != name)
                    continue;
                auto *alloca = dyn_cast<AllocaInst>(address);
                if (!(alloca && alloca->getParent() == &entry && alloca->isStaticAlloca()) && !isa<Argument>(address)) {
                    error = refused(name, variable, "of no fixed size, which the trace cannot show");
                    return;
                }
                if (declare->getExpression()->getNumElements() != 0) {
                    error = refused(name, variable, "kept in a way the trace cannot show");
                    return;
                }
                Variable shown;
                if (std::string why = describe(variable, shown); !why.empty()) {
                    error = refused(name, variable, why);
                    return;
                }
                declared.emplace_back(address, variable);
                traced.variables.push_back(std::move(shown));
            }

        // The table: a slot a variable, null until its scope begins where
        // it has one (from its lifetime's start to its end).
        IRBuilder<> builder(*context);
        quietAt(builder, &*entry.getFirstInsertionPt());
        auto *type = ArrayType::get(pointer, std::max<size_t>(declared.size(), 1));
        AllocaInst *table = builder.CreateAlloca(type);
        auto slot = [&](IRBuilder<> &at, size_t i) { return at.CreateConstInBoundsGEP2_32(type, table, 0, i); };
        std::map<Value *, size_t> slots;
        for (size_t i = 0; i < declared.size(); i++)
            slots[declared[i].first] = i;
        std::set<Value *> scoped;
        std::vector<std::pair<IntrinsicInst *, size_t>> lifetimes;
        for (Instruction &instruction : instructions(function))
            if (auto *intrinsic = dyn_cast<IntrinsicInst>(&instruction); intrinsic && intrinsic->isLifetimeStartOrEnd())
                if (auto found = slots.find(intrinsic->getArgOperand(1)->stripPointerCasts()); found != slots.end()) {
                    scoped.insert(found->first);
                    lifetimes.emplace_back(intrinsic, found->second);
                }
        quietAt(builder, start);
        for (size_t i = 0; i < declared.size(); i++) {
            Value *address = declared[i].first;
            builder.CreateStore(scoped.count(address) ? Constant::getNullValue(pointer)
                                                      : builder.CreatePointerCast(address, pointer),
                                slot(builder, i));
        }
        Value *locals = builder.CreatePointerCast(table, PointerType::getUnqual(pointer));
        Value *globals = program.globalTable
                             ? ConstantExpr::getPointerCast(program.globalTable, PointerType::getUnqual(pointer))
                             : Constant::getNullValue(PointerType::getUnqual(pointer));
        builder.CreateCall(enter, {builder.getInt32(traced.id), locals, globals});
        for (auto [intrinsic, i] : lifetimes) {
            bool begins = intrinsic->getIntrinsicID() == Intrinsic::lifetime_start;
            IRBuilder<> at(*context);
            quietAt(at, begins ? intrinsic->getNextNode() : intrinsic);
            at.CreateStore(begins ? at.CreatePointerCast(declared[i].first, pointer) : Constant::getNullValue(pointer),
                           slot(at, i));
        }

        // main returns 0 where it falls off its end: its value's place, where
        // every `return` stores, starts at 0. And it ends at the `return` that
        // stored last, or at its closing brace.
        AllocaInst *returned = nullptr;
        AllocaInst *endLine = nullptr;
        if (traced.main && function.getReturnType()->isIntegerTy(32)) {
            for (ReturnInst *ret : returns)
                if (auto *load = dyn_cast_or_null<LoadInst>(ret->getReturnValue()))
                    if (auto *alloca = dyn_cast<AllocaInst>(load->getPointerOperand()); alloca && alloca->getParent() == &entry)
                        returned = alloca;
            if (returned) {
                IRBuilder<> at(*context);
                quietAt(at, start);
                at.CreateStore(at.getInt32(0), returned);
                endLine = at.CreateAlloca(at.getInt32Ty());
                endLine->moveBefore(table);
                unsigned closing = 0;
                for (ReturnInst *ret : returns)
                    if (ret->getDebugLoc())
                        closing = ret->getDebugLoc().getLine();
                at.CreateStore(at.getInt32(closing), endLine);
                for (User *user : make_early_inc_range(returned->users()))
                    if (auto *store = dyn_cast<StoreInst>(user); store && store->getDebugLoc() &&
                                                                store->getPointerOperand() == returned) {
                        IRBuilder<> after(*context);
                        quietAt(after, store->getNextNode());
                        after.CreateStore(after.getInt32(store->getDebugLoc().getLine()), endLine);
                    }
            }
        }

        for (auto [instruction, at] : starts) {
            if (isa<ReturnInst>(instruction))
                if (CallInst *call = instruction->getParent()->getTerminatingMustTailCall())
                    instruction = call; // nothing may come between it and the return
            IRBuilder<> before(instruction);
            before.CreateCall(line, {before.getInt32(at), locals});
            program.lines.insert(at);
        }
        for (ReturnInst *ret : returns) {
            // Before a tail call that must stay the last thing before the
            // return: the function is gone once it is made. And before the
            // scopes of its variables end on the way out: it returns with
            // them as they are.
            Instruction *tail = ret->getParent()->getTerminatingMustTailCall();
            Instruction *before = afterQuiet(tail ? tail : ret, [ret, table](Instruction *previous) {
                auto *intrinsic = dyn_cast<IntrinsicInst>(previous);
                bool ending = intrinsic && intrinsic->getIntrinsicID() == Intrinsic::lifetime_end;
                bool clearing = isa<StoreInst>(previous) && getUnderlyingObject(previous->getOperand(1)) == table;
                return ending || clearing || isa<BitCastInst>(previous) || isa<DbgInfoIntrinsic>(previous) ||
                       (isa<GetElementPtrInst>(previous) && getUnderlyingObject(previous) == table) ||
                       (isa<LoadInst>(previous) && previous->hasOneUse() && previous->user_back() == ret);
            });
            IRBuilder<> at(before);
            Value *where = endLine ? static_cast<Value *>(at.CreateLoad(at.getInt32Ty(), endLine))
                                   : at.getInt32(ret->getDebugLoc() ? ret->getDebugLoc().getLine() : 0);
            at.CreateCall(leave, {where, locals})->setDebugLoc(ret->getDebugLoc());
        }
    }

  public:
    PreservedAnalyses run(Module &module, ModuleAnalysisManager &)
    {
        std::map<std::string, Program> programs;
        context = &module.getContext();
        pointer = Type::getInt8PtrTy(*context);
        Type *integer = Type::getInt32Ty(*context), *none = Type::getVoidTy(*context);
        auto *table = PointerType::getUnqual(pointer);
        enter = module.getOrInsertFunction("trace_enter", none, integer, table, table);
        line = module.getOrInsertFunction("trace_line", none, integer, table);
        leave = module.getOrInsertFunction("trace_leave", none, integer, table);

        // The program-wide variables, and a table of their addresses for each program.
        for (GlobalVariable &global : module.globals()) {
            SmallVector<DIGlobalVariableExpression *, 1> expressions;
            global.getDebugInfo(expressions);
            for (DIGlobalVariableExpression *expression : expressions) {
                DIGlobalVariable *variable = expression->getVariable();
                std::string name = programOf(variable->getFile());
                if (name.empty())
                    continue;
                Variable shown;
                if (std::string why = describe(variable, shown); !why.empty() || shown.indirect)
                    return fail(refused(name, variable, why.empty() ? "a reference, which the trace cannot show" : why));
                if (auto *scope = dyn_cast_or_null<DISubprogram>(variable->getScope()))
                    shown.name = functionName(scope) + "::" + shown.name; // a static of a function
                programs[name].globals.push_back(std::move(shown));
                programs[name].globalAddresses.push_back(&global);
            }
        }
        for (auto &[name, program] : programs) {
            std::vector<Constant *> addresses;
            for (GlobalVariable *global : program.globalAddresses)
                addresses.push_back(ConstantExpr::getPointerCast(global, pointer));
            auto *type = ArrayType::get(pointer, addresses.size());
            program.globalTable = new GlobalVariable(module, type, false, GlobalValue::InternalLinkage,
                                                     ConstantArray::get(type, addresses), "trace_globals." + name);
        }

        int id = 0;
        for (Function &function : module) {
            DISubprogram *subprogram = function.getSubprogram();
            std::string name = subprogram ? programOf(subprogram->getFile()) : "";
            if (name.empty() || function.isDeclaration() || subprogram->isArtificial())
                continue;
            Program &program = programs[name];
            bool isMain = subprogram->getName() == "main" && !isa_and_nonnull<DICompositeType>(subprogram->getScope());
            program.functions.push_back({id++, functionName(subprogram), isMain, subprogram->getLine(), {}});
            instrument(function, program, program.functions.back(), name);
            if (!error.empty())
                return fail(error);
        }

        std::string broken;
        raw_string_ostream says(broken);
        if (verifyModule(module, &says))
            return fail("the code it made is broken, which is a fault of the trace: " + says.str());

        if (programs.empty())
            return fail("no main.cpp in this unit, so no line to trace");
        json::Object all;
        for (auto &[name, program] : programs) {
            if (program.lines.empty())
                return fail(name + "/main.cpp has no line to trace");
            json::Array lines, functions;
            for (unsigned line : program.lines)
                lines.push_back(line);
            for (const Traced &function : program.functions) {
                json::Object shown{{"id", function.id},
                                   {"name", function.name},
                                   {"line", static_cast<int64_t>(function.line)},
                                   {"variables", variablesJSON(function.variables)}};
                if (function.main)
                    shown["main"] = true;
                functions.push_back(std::move(shown));
            }
            all[name] = json::Object{{"lines", std::move(lines)},
                                     {"functions", std::move(functions)},
                                     {"variables", variablesJSON(program.globals)}};
        }
        if (output.empty())
            return fail("no -mllvm -line-trace-output=<file> to write to");
        std::error_code failed;
        raw_fd_ostream file(output, failed, sys::fs::OF_Text);
        if (failed)
            return fail("cannot write " + output + ": " + failed.message());
        file << formatv("{0:2}", json::Value(std::move(all))) << "\n";
        return PreservedAnalyses::none();
    }

    // Stops the compiler with an error, as clang reports its own.
    PreservedAnalyses fail(const std::string &message)
    {
        context->emitError("line trace: " + message);
        return PreservedAnalyses::none();
    }

    static bool isRequired() { return true; }
};

} // namespace

extern "C" LLVM_ATTRIBUTE_WEAK PassPluginLibraryInfo llvmGetPassPluginInfo()
{
    return {LLVM_PLUGIN_API_VERSION, "LineTrace", LLVM_VERSION_STRING, [](PassBuilder &builder) {
                builder.registerPipelineStartEPCallback(
                    [](ModulePassManager &passes, OptimizationLevel) { passes.addPass(LineTrace()); });
            }};
}
