// The constraint solver behind auto layout, on 1,000 views: a chain (each view's leading edge 8
// points after the previous one's trailing edge) and a grid of 25 columns and 40 rows (each view
// after its left neighbour and below its upper one). Each shape is measured twice: the full solve
// (the tree read and every constraint added to a new solver) and the re-solve after one constant
// changes (the first view's margin; every view moves, but only the rows holding that constant are
// touched). The goal is a re-solve under 1 ms.

#include "Platform/UI/LayoutAnchor.h"
#include "Platform/UI/View.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace plat;

constexpr int Count = 1000;
constexpr int Columns = 25;

struct Tree {
    Ref<View> root;
    std::vector<Ref<View>> views;
    Ref<LayoutConstraint> margin;
};

Ref<View> box(const Ref<View>& root)
{
    Ref<View> view = View::create();
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(view);
    return view;
}

Tree chain()
{
    Tree t;
    t.root = View::create(makeRect(0, 0, 40000, 100));
    std::vector<Ref<LayoutConstraint>> constraints;
    for (int i = 0; i < Count; ++i) {
        Ref<View> view = box(t.root);
        if (i == 0) {
            t.margin = view->leadingAnchor().constraintEqualToAnchor(t.root->leadingAnchor(), 10);
            constraints.push_back(t.margin);
        } else {
            constraints.push_back(view->leadingAnchor().constraintEqualToAnchor(t.views.back()->trailingAnchor(), 8));
        }
        constraints.push_back(view->topAnchor().constraintEqualToAnchor(t.root->topAnchor(), 10));
        constraints.push_back(view->widthAnchor().constraintEqualToConstant(30));
        constraints.push_back(view->heightAnchor().constraintEqualToConstant(20));
        t.views.push_back(view);
    }
    LayoutConstraint::activateConstraints(constraints);
    return t;
}

Tree grid()
{
    Tree t;
    t.root = View::create(makeRect(0, 0, 2000, 2000));
    std::vector<Ref<LayoutConstraint>> constraints;
    for (int i = 0; i < Count; ++i) {
        Ref<View> view = box(t.root);
        const int column = i % Columns;
        if (i == 0) {
            t.margin = view->leadingAnchor().constraintEqualToAnchor(t.root->leadingAnchor(), 10);
            constraints.push_back(t.margin);
        } else if (column == 0) {
            constraints.push_back(view->leadingAnchor().constraintEqualToAnchor(t.views[i - Columns]->leadingAnchor()));
        } else {
            constraints.push_back(view->leadingAnchor().constraintEqualToAnchor(t.views[i - 1]->trailingAnchor(), 8));
        }
        if (i < Columns)
            constraints.push_back(view->topAnchor().constraintEqualToAnchor(t.root->topAnchor(), 10));
        else
            constraints.push_back(view->topAnchor().constraintEqualToAnchor(t.views[i - Columns]->bottomAnchor(), 6));
        constraints.push_back(view->widthAnchor().constraintEqualToConstant(60));
        constraints.push_back(view->heightAnchor().constraintEqualToConstant(30));
        t.views.push_back(view);
    }
    LayoutConstraint::activateConstraints(constraints);
    return t;
}

template <Tree (*Make)()> void fullSolve(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Tree t = Make();
        state.ResumeTiming();
        t.root->layoutSubtreeIfNeeded();
        benchmark::DoNotOptimize(t.views.back()->frame());
        state.PauseTiming();
        t = {};
        state.ResumeTiming();
    }
}

template <Tree (*Make)()> void resolveAfterOneConstant(benchmark::State& state)
{
    Tree t = Make();
    t.root->layoutSubtreeIfNeeded();
    double margin = 10;
    for (auto _ : state) {
        margin = margin == 10 ? 11 : 10;
        t.margin->setConstant(margin);
        t.root->layoutSubtreeIfNeeded();
        benchmark::DoNotOptimize(t.views.back()->frame());
    }
}

BENCHMARK(fullSolve<chain>)->Name("chain/full solve")->Unit(benchmark::kMillisecond);
BENCHMARK(resolveAfterOneConstant<chain>)->Name("chain/re-solve after one constant")->Unit(benchmark::kMillisecond);
BENCHMARK(fullSolve<grid>)->Name("grid/full solve")->Unit(benchmark::kMillisecond);
BENCHMARK(resolveAfterOneConstant<grid>)->Name("grid/re-solve after one constant")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
