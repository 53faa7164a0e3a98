#!/usr/bin/env perl
# Kurt's tracker: looks for a new inp.txt every millisecond and steps each axis toward its
# brighter sensor; holds behind the cloud, stows in wind and parks at night.
#
#   perl kurt.pl BENCH_DIRECTORY
use strict;
use warnings;
use Time::HiRes qw(sleep stat);

my $dir = shift // '.';
chdir $dir or die "$dir: $!\n";
my $last = '';
while (1) {
    my @st = stat 'inp.txt';
    if (@st && "$st[1] $st[9]" ne $last) {
        $last = "$st[1] $st[9]";
        if (open my $in, '<', 'inp.txt') {
            my @v = do { local $/; <$in> } =~ /=\s*(\d+)/g;
            close $in;
            answer(@v == 5 ? command(@v) : 0);
        }
    }
    sleep 0.001;
}

sub command {
    my ($port, $left, $right, $bottom, $top) = @_;
    my ($brightest) = sort { $b <=> $a } ($left, $right, $bottom, $top);
    return 0 if $left == $right && $right == $bottom && $bottom == $top && !($port & 4);
    return ($port & 1 ? 0 : 1) | ($port & 2 ? 0 : 4) if ($port & 4) || $brightest <= 15;
    my $bits = 0;
    $bits |= 2 if $right > $left + 2;
    $bits |= 1 if $left > $right + 2 && !($port & 1);
    $bits |= 8 if $top > $bottom + 2;
    $bits |= 4 if $bottom > $top + 2 && !($port & 2);
    return $bits;
}

sub answer {
    open my $out, '>', '.out.txt.kurt' or return;
    print $out "S=$_[0]\r\n";
    close $out;
    rename '.out.txt.kurt', 'out.txt';
}
